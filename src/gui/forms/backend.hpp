// What a backend of the forms layer offers (Qt Widgets in qt/, Win32 in
// win32/), listed once. The program's own code (the main window tavrune1,
// the program's start) uses nothing of a backend but this; everything that
// is the same on every toolkit -- the design table (design.hpp), the
// scaling rule (design_scaling.hpp), the tab order (tab_order.hpp), the
// application title (application_title.hpp) and the failure display
// (failure_dispatch.hpp) -- stays here in forms/, and a backend builds on
// it.
//
// In namespace keldo::forms a backend defines:
// - TObject, what raises an event, and TNotifyEvent, an event handler
//   std::function<void(TObject*)>;
// - TButton (OnClick, raised through DispatchEvent), TPanel, TGroupBox,
//   TRadioGroup, TLabel (SetCaption with one of the core's 8-bit texts) and
//   TRadioButton (Checked);
// - TForm, built by a derived form's CreateFromDesign(design, handlers)
//   with the design's position, outer size, font, scaling (ScaleDesign),
//   tab order (FocusOrder), colours and scroll bars; FindControl<Kind>(name),
//   Repaint() (paints every pending change before it returns, handling no
//   other event), Close(), the virtual CloseQuery() and DesignScale();
// - TApplication: the title (ApplicationTitle of the executable, and
//   TitleOf for any path), CreateForm(reference), MainForm(), Run(), the
//   static ProcessMessages() and ProcessMessagesDroppingInput(), and the
//   failure box, which it installs with SetFailureBox for its life;
//   `Application`, the one application object.
// And the toolkit's part of the program's start (src/gui/window_start.hpp),
// declared below: the folder dialog, the drop target, the message boxes and
// where the program answers before it has a window.
//
// FormsBackend below checks the part that the program's code calls.
#pragma once

#include <concepts>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "gui/forms/design_scaling.hpp"

namespace keldo::forms {

template <class Form, class Label, class RadioButton, class Application>
concept FormsBackend = requires(Form& form, const Form& shown, Label& label,
                                const RadioButton& radio, Application& application,
                                const std::string& text) {
  form.Repaint();
  form.Close();
  { shown.DesignScale() } -> std::same_as<ScaleFactor>;
  label.SetCaption(text);
  { radio.Checked() } -> std::convertible_to<bool>;
  application.ShowException(text);
  Application::ProcessMessages();
  Application::ProcessMessagesDroppingInput();
  application.Title();
};

class TForm;

// The system's folder picker captioned `caption`, opened in `start`, owned
// by the application; the folder chosen, or nothing when cancelled.
std::optional<std::filesystem::path> ChooseFolder(const std::string& caption,
                                                  const std::filesystem::path& start);

// Makes `form` take a folder dropped on it: a drop of one local folder is
// taken and `dropped` called with it once the drop has ended (so that a box
// it shows does not hold up the program the folder came from); anything
// else is refused.
using FolderDropped = std::function<void(const std::filesystem::path& folder)>;
void AcceptFolderDrops(TForm& form, FolderDropped dropped);

// Whether the program answers before its window (--help, --version, wrong
// arguments) on a console: its standard output, or the console of the
// program that started it; false where it has none, and answers in a box.
bool AnswersOnConsole();

// A message box before or beside the window: `text` as it stands, the
// application title as its caption, one OK button, the stop icon for a
// failure and the information icon otherwise. Returns when it is closed.
void ShowMessageBox(const std::string& text, bool failure);

// A failure that ends the program before its window: `line` on standard
// error where the program is a console's (its display may not be open
// yet), else `box_text` in a failure box (with the full stop rule).
void ShowStartFailure(const std::string& line, const std::string& box_text);

}  // namespace keldo::forms
