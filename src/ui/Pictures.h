#pragma once
// The program's pictures: SVG files in its resources (resources/pictures),
// drawn sharp at any scale by Qt's SVG icon engine.

#include <QIcon>
#include <QString>

namespace corvale {

// ":/pictures/<name>.svg", with the resource registered.
QString PicturePath(const char *name);
QIcon Picture(const char *name);

} // namespace corvale
