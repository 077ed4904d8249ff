#include "app/Hints.h"

#include <QWidget>

namespace corvale {

void setHint(QWidget *control, const QString &hint)
{
    control->setStatusTip(hint);
}

QString hintOf(const QWidget *control)
{
    return control->statusTip();
}

QString longHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString shortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

} // namespace corvale
