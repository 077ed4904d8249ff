#pragma once
// Small pictures drawn in code for the tool bar and the window.

#include <QIcon>

namespace corvale {

QIcon printIcon();
QIcon resetIcon();
QIcon updateIcon();
QIcon exitIcon();
QIcon programIcon();

} // namespace corvale
