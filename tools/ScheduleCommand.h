#pragma once

#include <QStringList>

namespace corvale {

// corvale-solve --schedule: the payment schedule of the options as CSV on
// standard output. Exit code 0, 1 when the inputs make no schedule, 2 for a
// bad option.
int RunScheduleCommand(const QStringList &arguments);

} // namespace corvale
