#pragma once

namespace corvale {

// True when the command line asks for --chart.
bool WantsChart(int argc, char *argv[]);

// corvale-solve --table [OPTIONS] --chart FILE.pdf: builds the grid for the
// options and writes the printed chart for it as a one-page PDF, dated
// today. Needs no display. Returns the process exit code.
int RunChartCommand(int argc, char *argv[]);

} // namespace corvale
