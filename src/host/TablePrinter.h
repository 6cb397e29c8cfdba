#pragma once

// The printout of a grid as a paginated table.

#include <vector>

class TColumnEh;
class TRepPrintAction;

namespace GridExport {

// Prints the columns of the action's grid, then its added pages, through the print target
// seam; false when the user cancelled or printing could not start (reported).
bool PrintTable(TRepPrintAction &action, const std::vector<TColumnEh *> &columns);

} // namespace GridExport
