/* The CSV export's reading of a page: which bands become lines and which of their children
 * fields (reportCsv.cpp, which holds CSVReport).
 */
#pragma once

#include <vector>

#include "data/ui/csvText.h"
#include "object/form/runtime.h"

namespace zda {

/* The lines of the bands among the children of `inside` (a page's area inside its margins), in
   child order: each child derived from Detail is a line, but the report's page footer band; the
   band of the first grouping's header has an empty line before and after it. A band's fields are
   its children that are labels or report titles, each with its caption (a field without one
   writes nothing); each has a comma before it unless it is the band's first child. The texts
   belong to the windows: the lines are read before anything changes them. */
std::vector<CsvLine> ReportCsvLines(Instance * report, Instance * inside);

}  // namespace zda
