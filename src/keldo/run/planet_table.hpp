// PlanetTable: the four planets of a conversion run, in reading order, each
// with its file base name and satellite count K.
#pragma once

#include <array>
#include <string_view>

namespace keldo {

struct Planet {
  std::string_view base_name;
  int satellite_count;  // K, 1 to 8
};

inline constexpr std::array<Planet, 4> PlanetTable{{
    {"mars", 2},
    {"jupiter", 4},
    {"saturne", 8},
    {"uranus", 5},
}};
static_assert(
    [] {
      for (const Planet& planet : PlanetTable) {
        if (planet.satellite_count < 1 || planet.satellite_count > 8) return false;
      }
      return true;
    }(),
    "a planet has 1 to 8 satellites");

}  // namespace keldo
