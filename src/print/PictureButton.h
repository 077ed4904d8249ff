#pragma once
// A push button with a small picture 5 pixels from its left edge and the
// caption from 25 pixels; without a caption the picture sits at the left.
// The pictures are drawn as shapes at paint time, so they stay sharp at any
// device pixel ratio.

#include <QPushButton>

#include <functional>

class QPainter;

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
    QString m_caption;
};

// Draws a picture into a 16 x 16 square of the painter's coordinates.
void DrawPicture(QPainter &painter, PictureButton::Picture picture, bool enabled);

} // namespace corvale::report
