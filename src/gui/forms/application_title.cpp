#include "gui/forms/application_title.hpp"

namespace keldo::forms {

std::u16string ApplicationTitle(std::u16string_view executable_path, const LowerCase& lower,
                                std::u16string_view separators) {
  std::u16string_view name = executable_path.substr(0, kTitlePathLength);
  const std::size_t separator = name.find_last_of(separators);
  if (separator != std::u16string_view::npos) name.remove_prefix(separator + 1);
  name = name.substr(0, name.find(u'.'));
  if (name.empty()) return {};
  // Appended, not added: GCC 12 at -O3 warns (-Wrestrict) on the sum.
  std::u16string title(name.substr(0, 1));
  title += lower(name.substr(1));
  return title;
}

}  // namespace keldo::forms
