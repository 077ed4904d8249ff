#pragma once

#include <QStringList>

namespace corvale {

// corvale-solve --table: builds the grid for the inputs given as options and
// prints it as CSV on standard output. Returns the process exit code.
int RunTableCommand(const QStringList &arguments);

} // namespace corvale
