// A version information page as a server might send it. What must hold: no
// crash; no line holds a line end; a date either converts or fails as a
// conversion; no version is newer than itself, and of two versions at most
// one is newer; a download's file name never leaves the folder chosen.

#include "spread/ConversionError.h"
#include "update/VersionPage.h"

#include <cstdint>
#include <cstdlib>

using namespace corvale;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray page(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(page);
    for (const QString &line : SplitPageLines(text)) {
        check(!line.contains(u'\r') && !line.contains(u'\n'));
        (void)ReadPageLine(line);
    }
    const PageResults results = ParseVersionPage(page, TWfiTags::program());
    try {
        (void)ParseDate(results.ProductDateStr, TWfiDateFormat::wfidDFSDate);
    } catch (const ConversionError &) {
    }
    const QString &version = results.ProductVersion;
    for (const auto format : {TWfiVersionFormat::wfivBuildNumber, TWfiVersionFormat::wfivSimpleString}) {
        check(!IsNewer(version, version, format));
        check(!(IsNewer(version, QStringLiteral("1.7.03"), format)
                && IsNewer(QStringLiteral("1.7.03"), version, format)));
    }
    if (const auto name = FileNameOfAddress(results.DownloadURL)) {
        check(!name->isEmpty() && *name != u"." && *name != u"..");
        check(!name->contains(u'/') && !name->contains(u'\\'));
    }
    return 0;
}
