// Whether the window can reach a display, said in one line when it cannot.
//
// The toolkit ends the process with an abort and several lines of its own
// when it finds no display. The desktop program checks first what it can
// see without the toolkit (MissingDisplay), then opens the display inside a
// DisplayOpening, which turns the toolkit's fatal message into one line and
// exit code 1.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string>
#include <vector>

namespace keldo::gui {

// The line to print when the platform the toolkit will use (`platform`, the
// -platform option, else QT_QPA_PLATFORM, else the default) needs an X11 or
// Wayland display and the environment names none; nothing when there is one
// or the platform needs none (offscreen, vnc, ...) or the system is not an
// X11/Wayland one.
std::optional<std::string> MissingDisplay(const std::optional<QString>& platform,
                                          bool display_option_given);

// The display the toolkit will open, for the line that says it could not:
// "the display ':1'" (X11: -display, else DISPLAY), "the Wayland display
// 'wayland-0'", or "the display of the platform 'NAME'" for any other.
std::string DisplayDescription(const std::optional<QString>& platform,
                               const std::optional<QString>& display_option);

// While it lives, a fatal toolkit message (whose text talks of plugins and
// reinstalling, which does not help) writes "tavrune: cannot open
// DESCRIPTION (tavrune-convert converts without one)" to standard error and
// exits with code 1; other messages wait and go to the previous handler
// once Opened() is called (or the object ends).
class DisplayOpening {
 public:
  explicit DisplayOpening(std::string description);
  ~DisplayOpening();
  DisplayOpening(const DisplayOpening&) = delete;
  DisplayOpening& operator=(const DisplayOpening&) = delete;

  void Opened();

 private:
  QtMessageHandler previous_;
  bool open_ = true;
};

}  // namespace keldo::gui
