#pragma once
// Screen readers read the spread grid as a table: 12 rows by 8 columns of the
// grid's texts, the header row and column as headers, the highlighted cell as
// the selected one. The grid draws itself, so it needs its own accessible table.

namespace corvale {

// Registers the grid's accessible table with Qt once; later calls do nothing.
void InstallGridAccessibility();

} // namespace corvale
