#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

namespace corvale {

// A web address that looks like a link: blue and underlined, red while the
// mouse is over it; pressing a mouse button on it opens the address through
// the dialog seam (a page that cannot be opened beeps).
class TURLLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY(TURLLabel)
public:
    TURLLabel(const QString &url, QWidget *parent = nullptr);
    bool hovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHovered(bool hovered);
    QString m_url;
    bool m_hovered = false;
};

class TAboutBox final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TAboutBox)
public:
    static constexpr int ClientWidth = 358;
    static constexpr int ClientHeight = 331;
    static const QString Blurb;

    explicit TAboutBox(QWidget *parent = nullptr);

    TURLLabel *link() const { return m_link; }
    QPushButton *okButton() const { return m_ok; }

private:
    void createPanel();
    void createButton();

    QWidget *m_panel = nullptr;
    TURLLabel *m_link = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace corvale
