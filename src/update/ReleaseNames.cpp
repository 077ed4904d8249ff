#include "update/ReleaseNames.h"

#include "update/UpdateTexts.h"

#include <QFileInfo>
#include <QStringList>

namespace corvale {

ReleaseKind KindOfRelease(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("deb"), Qt::CaseInsensitive) == 0)
        return ReleaseKind::Package;
    if (suffix.compare(QLatin1String("AppImage"), Qt::CaseInsensitive) == 0)
        return ReleaseKind::AppImage;
    return ReleaseKind::Other;
}

QString SaveFilter(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    QString own;
    switch (KindOfRelease(fileName)) {
    case ReleaseKind::Package:
        own = texts::DebFilter;
        break;
    case ReleaseKind::AppImage:
        own = texts::AppImageFilter;
        break;
    case ReleaseKind::Other:
        if (!suffix.isEmpty())
            own = texts::TypeFilter.arg(suffix.toUpper(), suffix);
        break;
    }
    return own.isEmpty() ? texts::AllFilesFilter : own + QLatin1String(";;") + texts::AllFilesFilter;
}

bool IsReadMeDocument(const QString &fileName)
{
    static const QStringList documents{QStringLiteral("txt"), QStringLiteral("htm"), QStringLiteral("html"),
                                       QStringLiteral("pdf"), QStringLiteral("rtf")};
    return documents.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
}

} // namespace corvale
