#include "app/InfoFrames.h"

#include <QFrame>

namespace corvale {

QFont InformationFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

QWidget *WhitePanel(QWidget *parent, const QRect &place)
{
    auto *outer = new QFrame(parent);
    outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->setLineWidth(1);
    outer->setGeometry(place);
    auto *inner = new QFrame(outer);
    inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
    inner->setLineWidth(1);
    inner->setGeometry(1, 1, place.width() - 2, place.height() - 2);
    inner->setAutoFillBackground(true);
    QPalette white = inner->palette();
    white.setColor(QPalette::Window, Qt::white);
    inner->setPalette(white);
    return inner;
}

} // namespace corvale
