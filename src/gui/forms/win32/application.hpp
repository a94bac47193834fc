// TApplication: the application object of a forms program on the Win32
// API -- its title, icon, its own window, the main form, the message loop
// and the default failure display.
//
//   keldo::forms::TApplication application;
//   application.CreateForm(Form1);
//   return application.Run(show_command);
//
// The title comes from the executable's name (ApplicationTitle), once, at
// construction; it is the text of the application's own window and so of
// the program's taskbar button, and the caption of every failure box. That
// window is invisible but for its taskbar button (it has no size); it
// carries the icon MAINICON, owns every form and every failure box, and
// minimizing the main form minimizes it. The first form created is the
// main form; closing it ends the message loop.
//
// The failure display is the forms layer's (failure_dispatch.hpp); this
// object installs its message box there for its life.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/forms/failure_dispatch.hpp"
#include "gui/forms/win32/form.hpp"

namespace keldo::forms {

class TApplication {
 public:
  // Derives the title, loads MAINICON, creates the application's window and
  // makes this object `Application`.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const std::wstring& Title() const noexcept { return title_; }
  // The title of an executable at `path` (ApplicationTitle), and of this
  // program's.
  static std::wstring TitleOf(std::wstring_view path);
  static std::wstring ProgramTitle();
  HWND Handle() const noexcept { return handle_; }
  HICON Icon() const noexcept { return icon_; }
  HICON SmallIcon() const noexcept { return small_icon_; }

  // Creates a form of type Form into `reference`; the first becomes the
  // main form. The form is owned by this object.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    forms_.push_back(std::move(form));
  }
  TForm* MainForm() const noexcept { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the application's window and the main form for the start request
  // `show_command` (the nCmdShow of the program's start): maximized for
  // SW_SHOWMAXIMIZED; the application minimized for SW_SHOWMINNOACTIVE;
  // otherwise normally. The main form becomes active, the focus on its
  // first tab stop.
  void ShowMainForm(int show_command);

  // ShowMainForm, then runs the message loop until the main form is
  // closed; returns the process's exit code.
  int Run(int show_command);

  // Handles the messages waiting now (input, repaints, close requests),
  // then returns: for a handler that waits and must keep the windows alive,
  // and for tests. False once the main form is closed; the quit request
  // stays for the message loop.
  static bool ProcessMessages();
  // The same, but the clicks, key presses and dropped files waiting for the
  // windows are dropped, not handled and not kept for later: for a handler
  // that waits while its window must keep its settings. Closing the
  // window, moving it and repainting it still work.
  static bool ProcessMessagesDroppingInput();

  // The default failure display for a failure that left an event handler
  // (HandleFailure), and for a message (ShowFailureMessage).
  void HandleException(std::exception_ptr failure) noexcept { HandleFailure(failure); }
  void ShowException(const std::string& message) { ShowFailureMessage(message); }

 private:
  // The failure box: a message box owned by the application's window, with
  // `box_text`, the title as its caption, one OK button and the stop icon,
  // on the monitor of the window that was active. Every visible window of
  // the program is disabled while it is open; afterwards the window that
  // was active before it becomes active again.
  void ShowFailureBox(const std::string& box_text);
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept;
  bool Dispatch(MSG& message);
  static bool ProcessWaitingMessages(bool drop_input);

  std::wstring title_;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  HWND handle_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The application object; null before a TApplication exists.
extern TApplication* Application;

}  // namespace keldo::forms
