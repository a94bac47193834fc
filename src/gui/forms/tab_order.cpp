#include "gui/forms/tab_order.hpp"

#include <algorithm>

namespace keldo::forms {

std::vector<const ControlDesign*> ChildrenInTabOrder(const FormDesign& design,
                                                     std::string_view parent) {
  std::vector<const ControlDesign*> children;
  for (const ControlDesign& control : design.controls) {
    if (control.parent == parent) children.push_back(&control);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const ControlDesign* a, const ControlDesign* b) {
                     if (a->tab_order.has_value() != b->tab_order.has_value()) {
                       return a->tab_order.has_value();
                     }
                     return a->tab_order.has_value() && *a->tab_order < *b->tab_order;
                   });
  return children;
}

std::vector<const ControlDesign*> FocusOrder(const FormDesign& design) {
  std::vector<const ControlDesign*> order;
  const auto visit = [&](const auto& self, std::string_view parent) -> void {
    for (const ControlDesign* child : ChildrenInTabOrder(design, parent)) {
      if (!child->tab_order) continue;
      if (TakesFocus(child->kind)) order.push_back(child);
      self(self, child->name);
    }
  };
  visit(visit, design.name);
  return order;
}

}  // namespace keldo::forms
