#include "ui/Pictures.h"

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

QString PicturePath(const char *name)
{
    initPictures();
    return QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name));
}

QIcon Picture(const char *name)
{
    return QIcon(PicturePath(name));
}

} // namespace corvale
