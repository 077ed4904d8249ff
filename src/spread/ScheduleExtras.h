#pragma once
// What the schedule window keeps between runs, in section "Schedule" of the
// program's INI file beside the last inputs: the first payment date, the
// recurring extra with its first period, and the one-off extras. Numbers and
// dates are stored in one form whatever the regional settings ("1234.56",
// "2027-01-31", "12:5000.00;24:5000.00"), so the file reads the same under
// any of them. A value that does not read is left out, never an error: these
// are conveniences, not the loan.

#include "math/Schedule.h"

#include <optional>
#include <vector>

namespace corvale {

class IniFile;

inline constexpr auto kScheduleSection = "Schedule";

struct ScheduleExtras {
    std::optional<CivilDate> firstPayment;
    Cents recurring = 0;
    int recurringFrom = 1;
    std::vector<OneOffExtra> oneOff;
    friend bool operator==(const ScheduleExtras &, const ScheduleExtras &) = default;
};

ScheduleExtras ReadScheduleExtras(const IniFile &file);
// Sets the four keys, leaving every other line of the file as it is.
void WriteScheduleExtras(IniFile &file, const ScheduleExtras &extras);

} // namespace corvale
