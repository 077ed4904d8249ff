#include "TableCommand.h"

#include <cstdio>

namespace corvale {

int RunTableCommand(const QStringList &)
{
    std::fputs("--table is not built yet\n", stderr);
    return 2;
}

} // namespace corvale
