// EnsureStandardDescriptors: descriptors 0, 1 and 2 are open before a
// program opens anything else.
//
// A program started with one of them closed (`prog >&- 2>&-`, some
// schedulers and daemons) would otherwise hand that number to the first
// file it opens, and its status texts would then be written into a unit.
// Each closed one is opened on /dev/null. Returns false when that fails;
// the program should then end at once, since it cannot report anything.
#pragma once

namespace keldo {

bool EnsureStandardDescriptors() noexcept;

}  // namespace keldo
