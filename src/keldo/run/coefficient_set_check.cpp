/*
 * Reads the whole set without converting it, turning failures into counts and reports. A bad field
 * reaches the problems callback from inside the readers, which then carry on, while an Exception
 * thrown during the visit ends only the current file.
 */
#include "keldo/run/coefficient_set_check.hpp"

#include "keldo/coefficients/coefficient_file.hpp"
#include "keldo/run/coefficient_set.hpp"

namespace keldo {

CheckSummary CheckCoefficientSet(PrecisionModel model, const StatusOperations& status,
                                 FileSystem& inputs,
                                 const std::function<void(const Exception&)>& report) {
  CheckSummary summary;
  const FieldProblems problems = [&](const Exception& failure) {
    ++summary.problems;
    report(failure);
  };
  WalkCoefficientSet(model, status, {}, [&](const CoefficientFilePlace& place) {
    // Counted before the open, so a missing file is in the total too: a full walk of the low model
    // gives 4 * 24 = 96.
    ++summary.files;
    try {
      CoefficientFile file = OpenCoefficientFile(inputs, place.path);
      static_cast<void>(ReadCoefficientHeader(file, place.planet.satellite_count, &problems));
      // As in a run, one element record at least.
      do {
        static_cast<void>(ReadElementRecord(file, ElementCheck::kQuick, &problems));
      } while (!CoefficientFileAtEnd(file));
      CloseCoefficientFile(file);
    } catch (const Exception& failure) {
      problems(failure);  // this file can be read no further
    }
  });
  return summary;
}

}  // namespace keldo
