#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace corvale {

// corvale-solve --table: builds the grid for the inputs given as options and
// prints it as CSV on standard output. Returns the process exit code.
int RunTableCommand(const QStringList &arguments);

// The lines of --help on the options of --table, with the ranges and
// defaults that the panel's tables give.
QString TableOptionsHelp();

class PanelModel;
// The grid for the options in arguments, built as --table builds it. On a
// bad option or a failed build, says why on standard error, sets exitCode
// and returns null.
std::unique_ptr<PanelModel> BuildTable(const QStringList &arguments, int &exitCode);

} // namespace corvale
