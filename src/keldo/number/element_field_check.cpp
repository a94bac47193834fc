/*
 * Starts a check with no layout learnt, reading the static class table for its letters.
 */
#include "keldo/number/element_field_check.hpp"

#include "keldo/number/element_field_check_impl.hpp"

namespace keldo {

ElementFieldCheck::ElementFieldCheck(ExponentLetters letters) noexcept
    : letters_(letters), classes_(element_field_detail::ClassTable(letters).data()) {
  // The array has no initializer: unfilled, a first lookup would index layouts_ by an
  // indeterminate byte.
  layout_of_.fill(kLayouts);
}

}  // namespace keldo
