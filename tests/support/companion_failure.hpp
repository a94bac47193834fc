// What the companion writes to standard error when a run fails: its name,
// the failure's text, a line end.
#pragma once

#include <string>

namespace keldo::testing {

inline std::string Failure(const std::string& text) { return "tavrune-convert: " + text + "\n"; }

}  // namespace keldo::testing
