#include "print/PictureButton.h"

#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace corvale::report {

namespace {

constexpr int PictureLeft = 5;
constexpr int CaptionLeft = 25;
constexpr int PictureSize = 16;

void magnifier(QPainter &p, const QColor &ink)
{
    p.setPen(QPen(ink, 1.4));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5));
    p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
}

void printer(QPainter &p, const QColor &ink)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(192, 192, 192));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

} // namespace

void DrawPicture(QPainter &p, PictureButton::Picture picture, bool enabled)
{
    using Picture = PictureButton::Picture;
    const QColor ink = enabled ? QColor(20, 20, 20) : QColor(150, 150, 150);
    const QColor accent = enabled ? QColor(0, 90, 170) : QColor(170, 170, 170);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Picture::Previous:
    case Picture::Next: {
        QPainterPath arrow;
        const bool next = picture == Picture::Next;
        arrow.moveTo(next ? 4 : 12, 2);
        arrow.lineTo(next ? 12 : 4, 8);
        arrow.lineTo(next ? 4 : 12, 14);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawPath(arrow);
        break;
    }
    case Picture::ZoomOut:
    case Picture::ZoomIn:
        magnifier(p, ink);
        p.setPen(QPen(accent, 1.6));
        p.drawLine(QPointF(3.8, 6.25), QPointF(8.7, 6.25));
        if (picture == Picture::ZoomIn)
            p.drawLine(QPointF(6.25, 3.8), QPointF(6.25, 8.7));
        break;
    case Picture::Zoom100: {
        magnifier(p, ink);
        QFont font = p.font();
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(accent);
        p.drawText(QRectF(1.5, 1.5, 9.5, 9.5), Qt::AlignCenter, QStringLiteral("1"));
        break;
    }
    case Picture::SavePdf:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 10, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? QColor(200, 30, 30) : QColor(170, 170, 170));
        p.drawRect(QRectF(1.5, 8, 9, 5));
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(3, 10.5), QPointF(9, 10.5));
        break;
    case Picture::Setup:
        printer(p, ink);
        p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 15), QPointF(15, 10));
        break;
    case Picture::Print:
        printer(p, ink);
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? QColor(0, 140, 0) : QColor(170, 170, 170));
        p.drawEllipse(QRectF(11.5, 8, 2, 2));
        break;
    case Picture::Close: {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(QRectF(3.5, 1.5, 8, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QRectF(8.5, 7.5, 2, 2));
        break;
    }
    }
    p.restore();
}

PictureButton::PictureButton(Picture picture, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
    , m_picture(picture)
    , m_caption(caption)
{
}

void PictureButton::setCaptionShown(bool shown)
{
    if (shown == captionShown())
        return;
    setText(shown ? m_caption : QString());
    if (!shown)
        setShortcut(QKeySequence::mnemonic(m_caption));
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const int top = (height() - PictureSize) / 2;
    const int pictureLeft = caption.isEmpty() ? (width() - PictureSize) / 2 : PictureLeft;
    painter.save();
    painter.translate(pictureLeft, top);
    DrawPicture(painter, m_picture, isEnabled());
    painter.restore();
    if (!caption.isEmpty()) {
        const QRect place(CaptionLeft, 0, width() - CaptionLeft, height());
        style()->drawItemText(&painter, place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), caption, QPalette::ButtonText);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace corvale::report
