#pragma once
// What a downloaded file's name says about it: what starting it means, the
// save dialogue's filters, whether a read-me opens on the desktop.

#include <QString>

namespace corvale {

// A package goes to the desktop's package installer, an AppImage runs,
// anything else is left alone.
enum class ReleaseKind { Package, AppImage, Other };

ReleaseKind KindOfRelease(const QString &fileName);

// The save dialogue's filters: the file's own type first, then all files;
// all files alone for a name without a suffix.
QString SaveFilter(const QString &fileName);

// Read-me files of these kinds are opened by the desktop; nothing else is.
bool IsReadMeDocument(const QString &fileName);

} // namespace corvale
