#pragma once
// Control hints. A hint is "short|long" or a single text; the status bar shows
// the long part of the hint of the control under the mouse. Hints travel as
// Qt status tips so that Qt's enter/leave handling delivers them.

#include <QString>

class QWidget;

namespace corvale {

void setHint(QWidget *control, const QString &hint);
QString hintOf(const QWidget *control);
// The text after the first "|", or the whole hint when there is none.
QString longHint(const QString &hint);
// The text before the first "|", or the whole hint when there is none.
QString shortHint(const QString &hint);

} // namespace corvale
