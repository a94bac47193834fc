// The units "from an earlier run" that tests put beside a data set: a
// failed run must keep them byte for byte, a good one replaces both.
#pragma once

#include <string>

namespace keldo::testing {

inline const std::string kOldIxsat = "unit ixsat; { from an earlier run }\r\n";
inline const std::string kOldElsat = "unit elsat; { from an earlier run }\r\n";

}  // namespace keldo::testing
