#pragma once
// A push button with a small picture 5 pixels from its left edge and the
// caption from 25 pixels; without a caption the picture sits in the middle.
// The pictures are SVG resources (resources/pictures/preview-*.svg), drawn
// at the device's pixel ratio, with a greyed file of their own for the
// disabled state.

#include <QIcon>
#include <QPushButton>

class QAction;

namespace corvale::report {

class PictureButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY(PictureButton)
public:
    enum class Picture { Previous, Next, ZoomOut, Zoom100, ZoomIn, SavePdf, Setup, Print, Close };

    PictureButton(Picture picture, const QString &caption, QWidget *parent = nullptr);
    Picture picture() const { return m_picture; }
    // Without its caption the button shows the picture alone (its tool tip
    // still names it) and keeps the caption's Alt shortcut.
    void setCaptionShown(bool shown);
    bool captionShown() const { return !text().isEmpty() || m_caption.isEmpty(); }
    // The button triggers the action and takes its enabled state from it.
    void setAction(QAction *action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
    QIcon m_icon;
    QString m_caption;
};

} // namespace corvale::report
