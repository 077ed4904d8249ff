#pragma once
// Pieces shared by the information windows.

#include <QFont>
#include <QRect>

class QWidget;

namespace corvale {

// Arial, 11 pixels.
QFont InformationFont();
// A white panel with a lowered outer and a raised inner bevel at `place`.
QWidget *WhitePanel(QWidget *parent, const QRect &place);

} // namespace corvale
