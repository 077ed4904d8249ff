// One line of a corvale-solve case file. What must hold: no crash and no
// undefined behaviour in the parser or the solvers (an arithmetic failure is
// an answer); a message never echoes more than 80 characters of the input.

#include "CaseFile.h"

#include "math/LoanMath.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    // Each character is at most a four-byte escape, then the "...".
    check(corvale::solve::Shown(line).size() <= 80 * 4 + 3);
    std::string reason;
    const auto parsed = corvale::solve::ParseCase(line, reason);
    check(parsed.has_value() == reason.empty());
    if (!parsed) {
        check(reason.size() < 400);
        return 0;
    }
    try {
        (void)corvale::solve::Solve(*parsed);
    } catch (const corvale::ArithmeticError &) {
    }
    return 0;
}
