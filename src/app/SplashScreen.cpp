#include "app/SplashScreen.h"

#include "config/BuildSettings.h"
#include "ui/Failures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace corvale {

namespace {

constexpr int kBorderWidth = 3;
const QColor kInk(0x1F, 0x3A, 0x68);
const QColor kGold(0xD9, 0xA4, 0x1E);

} // namespace

TSplashScreen::TSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while the splash shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QLatin1String(build::ApplicationTitle));
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // Precise, so that the tick never comes before the full display time.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(DisplayTime);
    connect(&Timer1, &QTimer::timeout, this, guard([this] { Timer1Timer(); }));
}

void TSplashScreen::start()
{
    Timer1.start();
    show();
    raise();
    repaint();
}

void TSplashScreen::Timer1Timer()
{
    Timer1.stop();
    close();
}

void TSplashScreen::paintEvent(QPaintEvent *)
{
    Guarded([this] { paintSplash(); });
}

void TSplashScreen::paintSplash()
{
    QPainter painter(this);
    const QRect outer = rect();
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(outer, face);

    // Lowered bevel: dark on the top and left, light on the bottom and right.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());

    const QRect inner = outer.adjusted(1 + kBorderWidth, 1 + kBorderWidth, -1 - kBorderWidth, -1 - kBorderWidth);
    painter.fillRect(inner, Qt::white);
    paintPicture(painter, inner);
}

void TSplashScreen::paintPicture(QPainter &painter, const QRect &area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area);

    // Emblem: a coin with a rising line of payments over it.
    const int side = 92;
    const QRect emblem(area.left() + 22, area.center().y() - side / 2, side, side);
    painter.setPen(QPen(kInk, 3));
    painter.setBrush(kGold);
    painter.drawEllipse(emblem);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(emblem.adjusted(9, 9, -9, -9));
    QPainterPath rise;
    rise.moveTo(emblem.left() + 18, emblem.bottom() - 26);
    rise.lineTo(emblem.left() + 38, emblem.bottom() - 40);
    rise.lineTo(emblem.left() + 52, emblem.bottom() - 32);
    rise.lineTo(emblem.right() - 18, emblem.top() + 24);
    painter.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(rise);

    const QRect text(emblem.right() + 16, area.top(), area.right() - emblem.right() - 24, area.height());
    QFont name(QStringLiteral("Arial"));
    name.setPixelSize(40);
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(kInk);
    painter.drawText(text.adjusted(0, 0, 0, -text.height() / 2 + 18), Qt::AlignLeft | Qt::AlignBottom,
                     QLatin1String(build::ApplicationTitle));

    QFont tagline(QStringLiteral("Arial"));
    tagline.setPixelSize(14);
    painter.setFont(tagline);
    painter.setPen(Qt::darkGray);
    painter.drawText(text.adjusted(2, text.height() / 2 + 22, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Loan Calculator"));
    painter.setPen(QPen(kGold, 2));
    const int ruleY = area.center().y() + 12;
    painter.drawLine(text.left() + 2, ruleY, text.right(), ruleY);
    painter.restore();
}

} // namespace corvale
