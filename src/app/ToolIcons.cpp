#include "app/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace corvale {

namespace {

constexpr int IconSize = 20;

QIcon drawn(int size, const std::function<void(QPainter &)> &draw)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return QIcon(picture);
}

} // namespace

QIcon printIcon()
{
    return drawn(IconSize, [](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));              // paper
        p.setBrush(QColor(192, 192, 192));
        p.drawRoundedRect(QRectF(2.5, 8.5, 15, 7), 1, 1); // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 13.5, 9, 4));             // printed sheet
        p.setPen(Qt::darkGreen);
        p.drawPoint(QPointF(15, 10.5));
    });
}

QIcon resetIcon()
{
    return drawn(IconSize, [](QPainter &p) {
        p.setPen(QPen(QColor(0, 100, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(4, 4, 12, 12), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 100, 0));
        QPainterPath head;
        head.moveTo(9.5, 1.5);
        head.lineTo(15.5, 4.2);
        head.lineTo(10.5, 8.5);
        head.closeSubpath();
        p.drawPath(head);
    });
}

QIcon updateIcon()
{
    return drawn(IconSize, [](QPainter &p) {
        p.setPen(QPen(QColor(20, 60, 150), 1));
        p.setBrush(QColor(90, 150, 230));
        p.drawEllipse(QRectF(2.5, 1.5, 13, 13)); // the web
        p.setPen(QPen(QColor(200, 225, 255), 0.8));
        p.drawLine(QPointF(2.5, 8), QPointF(15.5, 8));
        p.drawEllipse(QRectF(6.5, 1.5, 5, 13));
        QPainterPath arrow; // coming down from it
        arrow.moveTo(10.5, 9);
        arrow.lineTo(14.5, 9);
        arrow.lineTo(14.5, 13);
        arrow.lineTo(17.5, 13);
        arrow.lineTo(12.5, 18.5);
        arrow.lineTo(7.5, 13);
        arrow.lineTo(10.5, 13);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(0, 90, 0), 1));
        p.setBrush(QColor(40, 170, 60));
        p.drawPath(arrow);
    });
}

QIcon exitIcon()
{
    return drawn(IconSize, [](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(139, 90, 43));
        p.drawRect(QRectF(3.5, 2.5, 9, 15));             // door
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::yellow);
        p.drawEllipse(QPointF(10.5, 10), 1, 1);
        p.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 10), QPointF(18, 10));
        p.drawLine(QPointF(15.5, 7.5), QPointF(18, 10));
        p.drawLine(QPointF(15.5, 12.5), QPointF(18, 10));
    });
}

QIcon programIcon()
{
    return drawn(32, [](QPainter &p) {
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 29, 29));
        p.setBrush(Qt::yellow);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(12, 2, 8, 28));
        p.drawRect(QRectF(2, 12, 28, 8));
        p.setPen(QPen(Qt::darkGray, 1));
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(1.5 + i * 29 / 4.0 + 0.5, 1.5), QPointF(1.5 + i * 29 / 4.0 + 0.5, 30.5));
            p.drawLine(QPointF(1.5, 1.5 + i * 29 / 4.0 + 0.5), QPointF(30.5, 1.5 + i * 29 / 4.0 + 0.5));
        }
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(Qt::red);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("$"));
    });
}

} // namespace corvale
