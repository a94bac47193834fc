// The coefficient set of a precision model, walked in the order a run reads
// it: the planets of PlanetTable in order, each from the model's first year
// through kLastYear. The run, its check and its verification walk it here,
// so they name the same files in the same order with the same status texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "keldo/run/planet_table.hpp"
#include "keldo/run/precision_model.hpp"
#include "keldo/run/status_operations.hpp"

namespace keldo {

// One coefficient file of the set.
struct CoefficientFilePlace {
  int planet_number;  // 1 to 4, in the order of PlanetTable
  const Planet& planet;
  std::int32_t year;
  std::string file_name;  // "mars.1997": what the units' comment lines name
  std::string path;       // "lowprec/mars.1997": relative to the data folder
};

// Calls `planet_begins` (when given) ahead of each planet's first file;
// for each file sets its status text ("Processing file: mars 1997") and
// repaints at once, and only then calls `visit` with it. A failure of
// either leaves the walk there.
void WalkCoefficientSet(PrecisionModel model, const StatusOperations& status,
                        const std::function<void()>& planet_begins,
                        const std::function<void(const CoefficientFilePlace&)>& visit);

}  // namespace keldo
