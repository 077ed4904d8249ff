#pragma once
// Only one Corvale runs per user and display. The first instance holds a lock
// file and listens on a local socket, both in a folder only this user may
// enter: the runtime folder, or one of the program's own under the temporary
// folder. A later one finds the lock taken, asks the first through the socket
// to bring its window forward, and ends; it asks only a listener that runs as
// the same user. The lock file names its owner's process, so the lock of a
// crashed instance is taken over at once. A lock that cannot be taken for any
// other reason never stops a start: the program then runs without the guard
// and says why on standard error.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace corvale {

class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(SingleInstance)
public:
    // The lock and the socket are named after the title, the user id and the
    // display, in directory: by default the user's runtime folder
    // (XDG_RUNTIME_DIR) when it is a folder of this user closed to others,
    // otherwise the folder "<title>-<uid>" under the temporary folder, made
    // with mode 0700 and checked to be such a folder too.
    explicit SingleInstance(const QString &title, const QString &directory = QString(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this instance should run: it then holds the lock and answers
    // later starts, or runs unguarded (see unguardedReason()). False when
    // another instance runs; it has been asked to come forward, and this one
    // should end. An instance that holds the lock but no longer answers is
    // closing: this one waits for it to end, up to waitLimit().
    bool tryToRun();

    bool isGuarded() const { return m_lock && m_lock->isLocked(); }
    // Why this instance runs without the guard; empty when it has it.
    QString unguardedReason() const { return m_unguardedReason; }

    // The window that a later start brings forward. Once it is being closed,
    // this instance stops answering, so that a new start waits for it to end.
    void setWindow(QWidget *window);
    void stopAnswering();
    // Stops answering and gives up the lock, for an instance about to end.
    void release();

    int waitLimit() const { return m_waitLimit; }
    void setWaitLimit(int milliseconds) { m_waitLimit = milliseconds; }

    QString lockFileName() const { return m_lockFileName; }
    QString serverName() const { return m_serverName; }

    // The file name both are based on.
    static QString baseName(const QString &title, uint userId, const QString &display);

    // Restores a minimised window, raises it and gives it the focus.
    static void bringToFront(QWidget *window);

signals:
    // A later start asked this instance to come forward (after the window,
    // if one is set, has been brought to the front).
    void activationRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Answer { None, Activated, OtherUser };
    void acceptConnections();
    Answer askRunningInstance() const;
    bool runUnguarded(const QString &reason);

    QString m_lockFileName;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    QPointer<QWidget> m_window;
    QString m_unguardedReason;
    QString m_folderProblem;
    int m_waitLimit = 30000;
};

} // namespace corvale
