#include "app/ToolIcons.h"

#include <QFile>

// The pictures live in a static library: their resource must be registered
// by name before the first use.
static void initPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace corvale {

namespace {

QIcon picture(const char *name)
{
    initPictures();
    return QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name)));
}

} // namespace

QIcon printIcon() { return picture("print"); }
QIcon printerSetupIcon() { return picture("printer-setup"); }
QIcon resetIcon() { return picture("reset"); }
QIcon disclaimIcon() { return picture("disclaim"); }
QIcon updateIcon() { return picture("update"); }
QIcon scheduleIcon() { return picture("schedule"); }
QIcon helpIcon() { return picture("help"); }
QIcon exitIcon() { return picture("exit"); }
QIcon programIcon() { return picture("corvale"); }

QString productPicture()
{
    initPictures();
    return QStringLiteral(":/pictures/product.svg");
}

} // namespace corvale
