// The controls of a form on the Win32 API: push button, panel, group box,
// label, radio group and radio button, each one child window.
//
// A TForm creates them from its stored design (design.hpp) and owns them;
// each control lives as long as its form. What each adds to the system's
// own control:
// - TButton (BUTTON, BS_PUSHBUTTON, never a default button) raises OnClick
//   through DispatchEvent, so that a failure of the handler reaches the
//   failure display and never the message loop. A click, the space bar,
//   and Enter while it has the focus click it.
// - TRadioButton (BUTTON, BS_AUTORADIOBUTTON): the radio buttons of one
//   parent form one group and exclude each other; a radio button is a tab
//   stop exactly while it is selected.
// - TLabel (STATIC, no wrapping, no accelerator characters): opaque, at its
//   fixed size, its text cut at the right edge.
// - TPanel (a window class of its own, a raised bevel one pixel wide),
//   TGroupBox and TRadioGroup (BUTTON, BS_GROUPBOX) take no focus and hand
//   their children's notifications to the form.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "gui/forms/design.hpp"

namespace keldo::forms {

// What raises an event.
class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

// An event handler; its argument is the control that raised the event.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TControl : public TObject {
 public:
  HWND Handle() const noexcept { return handle_; }
  const std::string& Name() const noexcept { return name_; }
  ControlKind Kind() const noexcept { return kind_; }

 protected:
  TControl(HWND handle, std::string_view name, ControlKind kind)
      : handle_(handle), name_(name), kind_(kind) {}

 private:
  HWND handle_;
  std::string name_;
  ControlKind kind_;
};

class TButton : public TControl {
 public:
  TButton(HWND handle, std::string_view name) : TControl(handle, name, ControlKind::Button) {}

  TNotifyEvent OnClick;

  // Raises OnClick as a click does.
  void Click();
};

class TPanel : public TControl {
 public:
  TPanel(HWND handle, std::string_view name) : TControl(handle, name, ControlKind::Panel) {}
};

class TGroupBox : public TControl {
 public:
  TGroupBox(HWND handle, std::string_view name) : TControl(handle, name, ControlKind::GroupBox) {}
};

class TRadioGroup : public TControl {
 public:
  TRadioGroup(HWND handle, std::string_view name)
      : TControl(handle, name, ControlKind::RadioGroup) {}
};

class TLabel : public TControl {
 public:
  TLabel(HWND handle, std::string_view name) : TControl(handle, name, ControlKind::Label) {}

  // Shows one of the core's 8-bit texts (WideDisplayText) and marks the
  // label for repainting; a text equal to the one shown changes nothing.
  void SetCaption(std::string_view eight_bit_text);
};

class TRadioButton : public TControl {
 public:
  TRadioButton(HWND handle, std::string_view name)
      : TControl(handle, name, ControlKind::RadioButton) {}

  bool Checked() const;
};

// Creates the child window of `control` under `parent`, at its stored
// place, with the style of its kind. `id` is its control identifier.
HWND CreateControlWindow(const ControlDesign& control, HWND parent, int id,
                         bool first_radio_button_of_parent);

// Makes every radio button under `parent` a tab stop exactly while it is
// selected.
void UpdateRadioTabStops(HWND parent);

// The window class of TPanel; registered once.
const wchar_t* PanelClassName();

}  // namespace keldo::forms
