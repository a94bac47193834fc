// TApplication: the application object of a forms program -- its title,
// icon, main form, event loop and the default failure display.
//
// A program makes one QApplication, then one TApplication (which becomes
// `Application`), creates its forms and calls Run():
//
//   QApplication toolkit(argc, argv);
//   keldo::forms::TApplication application;
//   application.CreateForm(Form1);
//   return application.Run();
//
// The title comes from the executable's name (ApplicationTitle), once, at
// construction; it is the caption of every failure message box. The first
// form created is the main form; closing it ends the event loop.
//
// The failure display is the forms layer's (failure_dispatch.hpp); this
// object installs its message box there for its life.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/forms/failure_dispatch.hpp"

namespace keldo::forms {

class TApplication {
 public:
  // Needs the QApplication to exist. Derives the title, loads the icon from
  // the images in the resource folder ":/icons/MAINICON" (when the program
  // carries one) as the icon of every window, and makes this object
  // `Application`.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const QString& Title() const noexcept { return title_; }
  // The title of an executable at `path` (ApplicationTitle).
  static QString TitleOf(const QString& path);
  const QIcon& Icon() const noexcept { return icon_; }

  // Creates a form of type Form into `reference`; the first becomes the
  // main form. The form is owned by this object.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    Adopt(std::move(form));
  }
  QWidget* MainForm() const noexcept { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the main form and asks the window system to make it the active
  // window, so that it takes the keyboard focus with or without a window
  // manager; the focus goes to its first tab stop.
  void ShowMainForm();

  // ShowMainForm, then runs the event loop until the main form is closed;
  // returns the process's exit code.
  int Run();

  // The default failure display for a failure that left an event handler
  // (HandleFailure), and for a message (ShowFailureMessage).
  void HandleException(std::exception_ptr failure) noexcept { HandleFailure(failure); }
  void ShowException(const std::string& message) { ShowFailureMessage(message); }

  // Handles the events waiting now (input, repaints, close requests) and
  // returns: for a handler that waits and must keep the windows alive.
  static void ProcessMessages();
  // The same, but the clicks, key presses and drops waiting for the windows
  // are dropped, not handled and not kept for later: for a handler that waits
  // while its window must keep its settings. Closing the window, moving it
  // and repainting it still work.
  static void ProcessMessagesDroppingInput();

 private:
  void Adopt(std::unique_ptr<QWidget> form);
  // The failure box: a modal message box with `box_text`, the title as its
  // caption, one OK button and the stop icon. Returns when the user has
  // closed it; the window that was active before it (else the main form)
  // is activated again, since without a window manager nothing else would.
  void ShowFailureBox(const std::string& box_text);

  QString title_;
  QIcon icon_;
  std::vector<std::unique_ptr<QWidget>> forms_;
};

// The application object; null before a TApplication exists.
extern TApplication* Application;

}  // namespace keldo::forms
