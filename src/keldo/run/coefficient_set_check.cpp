#include "keldo/run/coefficient_set_check.hpp"

#include <string>

#include "keldo/coefficients/coefficient_file.hpp"
#include "keldo/number/integer_text.hpp"
#include "keldo/run/planet_table.hpp"

namespace keldo {

CheckSummary CheckCoefficientSet(PrecisionModel model, const StatusOperations& status,
                                 FileSystem& inputs,
                                 const std::function<void(const Exception&)>& report) {
  CheckSummary summary;
  const FieldProblems problems = [&](const Exception& failure) {
    ++summary.problems;
    report(failure);
  };
  const std::string directory(InputDirectory(model));
  for (const Planet& planet : PlanetTable) {
    for (std::int32_t year = FirstYear(model); year <= kLastYear; ++year) {
      const std::string year_text = FormatInteger(year);
      if (status.set_status_text) {
        status.set_status_text("Processing file: " + std::string(planet.base_name) + " " +
                               year_text);
      }
      if (status.repaint_now) status.repaint_now();
      ++summary.files;
      std::string path = directory;
      path += '/';
      path += planet.base_name;
      path += '.';
      path += year_text;
      try {
        CoefficientFile file = OpenCoefficientFile(inputs, path);
        static_cast<void>(ReadCoefficientHeader(file, planet.satellite_count, &problems));
        // As in a run, one element record at least.
        do {
          static_cast<void>(ReadElementRecord(file, ElementCheck::kQuick, &problems));
        } while (!CoefficientFileAtEnd(file));
        CloseCoefficientFile(file);
      } catch (const Exception& failure) {
        problems(failure);  // this file can be read no further
      }
    }
  }
  return summary;
}

}  // namespace keldo
