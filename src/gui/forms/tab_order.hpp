// The tab order of a stored design, for every backend.
//
// Tab order counts among the children of one parent. Tab moves the focus
// through the controls that take it (push and radio buttons), depth first:
// the children of each parent in their tab order, each followed by its own
// children. Whether a radio button is a tab stop at a moment (only while
// selected) is the backend's.
#pragma once

#include <string_view>
#include <vector>

#include "gui/forms/design.hpp"

namespace keldo::forms {

// The children of `parent` in the design: those with a place in the tab
// order by it (equal places in the design's order), then those without
// one in the design's order.
std::vector<const ControlDesign*> ChildrenInTabOrder(const FormDesign& design,
                                                     std::string_view parent);

// The controls that take the focus, in the order Tab visits them.
std::vector<const ControlDesign*> FocusOrder(const FormDesign& design);

}  // namespace keldo::forms
