// The stored design of a form, written once as data and read by every
// backend of the forms layer (Qt Widgets on Linux, Win32 on Windows) and by
// the tests of both.
//
// A design gives the window's caption, its position and outer size on the
// screen, its font, the resolution it was laid out for, and its controls in
// creation order. A control's position is relative to the client area of
// its parent; `tab_order` counts among the children of one parent (none for
// a label). All values are in pixels at `pixels_per_inch`.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace keldo::forms {

enum class ControlKind { Button, Panel, GroupBox, RadioGroup, Label, RadioButton };

struct ControlDesign {
  std::string_view name;
  ControlKind kind;
  std::string_view parent;  // the form's name for a control on the form itself
  int left;
  int top;
  int width;
  int height;
  std::string_view caption;
  std::optional<int> tab_order;  // none: the control has no place in it
  bool checked = false;          // a radio button selected at start
  std::string_view on_click;     // a button's click handler, by name
};

struct FontDesign {
  std::string_view name;
  int points;
};

struct FormDesign {
  std::string_view name;
  std::string_view caption;
  int left;
  int top;
  int width;  // outer size: border and caption bar included
  int height;
  FontDesign font;
  int pixels_per_inch;
  int text_height;  // what `font` measures at `pixels_per_inch`
  std::span<const ControlDesign> controls;

  // The control named `name`, or null.
  constexpr const ControlDesign* Find(std::string_view control_name) const {
    for (const ControlDesign& control : controls) {
      if (control.name == control_name) return &control;
    }
    return nullptr;
  }
};

// A tab stop at start: a push button, or a radio button that is selected.
constexpr bool IsTabStopAtStart(const ControlDesign& control) {
  return control.tab_order.has_value() &&
         (control.kind == ControlKind::Button ||
          (control.kind == ControlKind::RadioButton && control.checked));
}

// Whether the control's kind takes the keyboard focus at all.
constexpr bool TakesFocus(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::RadioButton;
}

// The handler among `bindings` (each with a handler_name and a handler)
// that a button's design names; none when it names none. A name without a
// handler is a fault of the program: std::logic_error.
template <class Binding>
auto HandlerNamedBy(const ControlDesign& control, std::initializer_list<Binding> bindings)
    -> decltype(bindings.begin()->handler) {
  if (control.on_click.empty()) return {};
  for (const Binding& binding : bindings) {
    if (control.on_click == binding.handler_name) return binding.handler;
  }
  throw std::logic_error("the form has no handler " + std::string(control.on_click) + " for " +
                         std::string(control.name));
}

}  // namespace keldo::forms
