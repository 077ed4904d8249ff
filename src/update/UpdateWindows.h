#pragma once
// The small windows of the version page reader: the wait window a page read
// runs behind, the download progress window and the read-me window. All have
// a fixed border without title-bar buttons and stand centred on the screen.

#include <QDialog>
#include <QFont>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvale {

// Closed only by the transfer it waits for: Escape and the window manager's
// close do nothing.
class TWaitForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TWaitForm)
public:
    TWaitForm(const QFont &font, QWidget *parent = nullptr);

    void setText(const QString &text);
    QLabel *label() const { return m_label; }

    void reject() override {}

private:
    QLabel *m_label;
};

class TWebDlProgress final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TWebDlProgress)
public:
    static constexpr int ClientWidth = 272;
    static constexpr int ClientHeight = 123;

    TWebDlProgress(const QFont &font, QWidget *parent = nullptr);

    bool Cancelled() const { return m_cancelled; }
    void btnCancelClick();
    // Shows `received` of `size` bytes; a size of 0 or less is unknown.
    void Progress(qint64 received, qint64 size);

    // Escape and the window manager's close cancel, as the button does.
    void reject() override;

    struct Controls {
        QLabel *lblDownloading = nullptr;
        QProgressBar *pbarProgress = nullptr;
        QLabel *lblProgress = nullptr;
        QPushButton *btnCancel = nullptr;
    };
    const Controls &controls() const { return m_controls; }

signals:
    void cancelRequested();

private:
    Controls m_controls;
    bool m_cancelled = false;
};

class TReadMeForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TReadMeForm)
public:
    TReadMeForm(const QFont &font, const QString &text, QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *okButton() const { return m_ok; }

private:
    QPlainTextEdit *m_memo;
    QPushButton *m_ok;
};

// "%s of %s bytes received." with "," grouping; without a known size only
// the count.
QString ProgressText(qint64 received, qint64 size);

} // namespace corvale
