#pragma once
// The maker's web pages and mail addresses go to the desktop through the
// dialog seam: the user's browser or mail program opens them.

#include <QString>

namespace corvale {

// Opens a web page; a page that cannot be opened beeps.
void OpenWebPage(const QString &url);
// Opens a new mail message to `address`; a failure is ignored.
void OpenMail(const QString &address);

} // namespace corvale
