#pragma once
// Only one Corvale runs per user. The first instance holds a lock file and
// listens on a local socket; a later one finds the lock taken, asks the first
// through the socket to bring its window forward, and ends. The lock file
// names its owner's process, so the lock of a crashed instance is taken over.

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
    // The lock and the socket are named after the title and the user, in
    // directory (the temporary folder unless a test gives another).
    explicit SingleInstance(const QString &title, const QString &directory = QString(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance: it then holds the lock and answers
    // later starts. False when another instance runs; it has been asked to
    // come forward, and this one should end.
    bool tryToRun();

    // The window that a later start brings forward.
    void setWindow(QWidget *window);

    QString lockFileName() const { return m_lockFileName; }
    QString serverName() const { return m_serverName; }

    // Restores a minimised window, raises it and gives it the focus.
    static void bringToFront(QWidget *window);

signals:
    // A later start asked this instance to come forward (after the window,
    // if one is set, has been brought to the front).
    void activationRequested();

private:
    void acceptConnections();
    bool askRunningInstance() const;

    QString m_lockFileName;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    QPointer<QWidget> m_window;
};

} // namespace corvale
