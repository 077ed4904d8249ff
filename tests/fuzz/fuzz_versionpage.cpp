// A version page as any server might send it. What must hold: no crash; a
// value never holds a line break or a double quote; the date either converts
// or raises the conversion error; of two versions at most one is newer than
// the other; a file name taken from the download address is a plain name;
// the text shown of a value keeps no hidden character.

#include "failures/FailureTypes.h"
#include "update/VersionPage.h"

#include <algorithm>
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
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const PageResults page = ParseVersionPage(bytes, TWfiTags::program());

    for (const QString *value : {&page.ProductName, &page.ProductReadMe, &page.ProductVersion, &page.ProductDateStr,
                                 &page.ProductAuthor, &page.ProductAuthorEMail, &page.DownloadURL, &page.RedirectURL,
                                 &page.RunParams}) {
        check(!value->contains(u'\r') && !value->contains(u'\n') && !value->contains(u'"'));
    }

    try {
        check(ParseDate(page.ProductDateStr, TWfiDateFormat::wfidDFSDate).isValid());
    } catch (const ConversionError &) {
    }

    // The author line stands in for a second version, so both sides vary.
    const QString other = page.ProductAuthor.isEmpty() ? QStringLiteral("1.7.03") : page.ProductAuthor;
    for (const TWfiVersionFormat format : {TWfiVersionFormat::wfivBuildNumber, TWfiVersionFormat::wfivSimpleString}) {
        check(!(IsNewer(other, page.ProductVersion, format) && IsNewer(page.ProductVersion, other, format)));
        check(!IsNewer(page.ProductVersion, page.ProductVersion, format));
    }

    if (const std::optional<QString> name = FileNameOfAddress(page.DownloadURL)) {
        check(!name->isEmpty() && !name->startsWith(u'.'));
        check(!name->contains(u'/') && !name->contains(u'\\'));
    }
    const QString shown = ShownText(page.ProductVersion);
    check(shown.size() == page.ProductVersion.size());
    check(std::none_of(shown.cbegin(), shown.cend(), IsHiddenCharacter));
    return 0;
}
