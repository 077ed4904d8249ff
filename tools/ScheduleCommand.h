#pragma once

#include <QStringList>

namespace corvale {

bool WantsSchedule(int argc, char *argv[]);

// corvale-solve --schedule: the payment schedule of the options as CSV on
// standard output, or with --schedule-pdf FILE its printed report. Exit code
// 0, 1 when the inputs make no schedule or the file cannot be written, 2 for
// a bad option.
int RunScheduleCommand(int argc, char *argv[]);

} // namespace corvale
