#pragma once
// Control hints. A hint is a control's status tip (a tool button takes its
// command's), so that Qt's enter and leave events bring it to the window,
// whose status bar shows its long part. A hint may be "short|long"; only the
// grid shows one as a tool tip too, its short part.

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
