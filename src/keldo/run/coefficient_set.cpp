/*
 * Steps through the planets and, within each, the years, building each file's name and path from
 * the planet's base name, the year and the model's directory. No file is opened here: the
 * callbacks do that work, and an exception from one of them ends both loops.
 */
#include "keldo/run/coefficient_set.hpp"

#include <cstddef>
#include <utility>

#include "keldo/number/integer_text.hpp"

namespace keldo {

void WalkCoefficientSet(PrecisionModel model, const StatusOperations& status,
                        const std::function<void()>& planet_begins,
                        const std::function<void(const CoefficientFilePlace&)>& visit) {
  const std::string directory(InputDirectory(model));
  for (int planet_number = 1; planet_number <= static_cast<int>(PlanetTable.size());
       ++planet_number) {
    const Planet& planet = PlanetTable[static_cast<std::size_t>(planet_number - 1)];
    if (planet_begins) planet_begins();
    for (std::int32_t year = FirstYear(model); year <= kLastYear; ++year) {
      const std::string year_text = FormatInteger(year);
      ShowStatus(status, "Processing file: " + std::string(planet.base_name) + " " + year_text,
                 /*repaint=*/true);
      std::string file_name = std::string(planet.base_name) + "." + year_text;
      std::string path = directory;
      path += '/';
      path += file_name;
      // The path already holds its own copy of file_name, so both strings can be moved; planet
      // stays a reference into PlanetTable.
      visit(
          CoefficientFilePlace{planet_number, planet, year, std::move(file_name), std::move(path)});
    }
  }
}

}  // namespace keldo
