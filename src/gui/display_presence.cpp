/*
 * Judges from the environment whether a display can be there, describes the one to be used, and
 * controls what Qt's messages do while it is opened. A DisplayOpening installs HoldOrFail, which
 * queues messages and ends the process on a fatal one; Opened() puts the former handler back and
 * replays the queue. The queue and the failure line are shared by all objects, so only one
 * DisplayOpening may be active at a time.
 */
#include "gui/display_presence.hpp"

#include "options/options.hpp"

#include <QMessageLogContext>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace keldo::gui {

namespace {

// Owns copies of the texts, since a QMessageLogContext only points to its strings and these need
// not outlive the handler's call.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QByteArray file;
  int line;
  QByteArray function;
  QString text;
};
std::vector<HeldMessage> held_messages;
std::string failure_line;  // written on a fatal message

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    static_cast<void>(std::fputs(failure_line.c_str(), stderr));
    static_cast<void>(std::fflush(stderr));
    // Ends the process without destructors or exit handlers, and need not flush streams, hence the
    // fflush before it.
    std::_Exit(1);
  }
  held_messages.push_back({type, QByteArray(context.category), QByteArray(context.file),
                           context.line, QByteArray(context.function), text});
}

}  // namespace

std::optional<std::string> MissingDisplay(const std::optional<QString>& platform,
                                          bool display_option_given) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  // A platform passed in takes precedence over the environment variable.
  const QString name = platform.value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY") || display_option_given;
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  // Applies only when no platform is named: "offscreen" passes with no display set at all.
  if (name.isEmpty() && !x11 && !wayland) {
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
           "(tavrune-convert converts without one)";
  }
  if (name.startsWith(QLatin1String("xcb")) && !x11) {
    return "no display: DISPLAY is not set (tavrune-convert converts without one)";
  }
#else
  static_cast<void>(platform);
  static_cast<void>(display_option_given);
#endif
  return std::nullopt;
}

std::string DisplayDescription(const std::optional<QString>& platform,
                               const std::optional<QString>& display_option) {
  const QString name = platform.value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
  const auto quoted = [](const QString& text) { return options::Quoted(text.toStdString()); };
  if (name.startsWith(QLatin1String("wayland"))) {
    return "the Wayland display " +
           quoted(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")));
  }
  if (!name.isEmpty() && !name.startsWith(QLatin1String("xcb"))) {
    // Keeps the name without its parameters: "vnc:size=800x600" gives "vnc".
    return "the display of the platform " + quoted(name.section(QLatin1Char(':'), 0, 0));
  }
  if (display_option) return "the display " + quoted(*display_option);
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    return "the display " + quoted(qEnvironmentVariable("DISPLAY"));
  }
  // The toolkit's default without DISPLAY is Wayland.
  return "the Wayland display " +
         quoted(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")));
}

DisplayOpening::DisplayOpening(std::string description) {
  // Composed before the handler goes in, so that a fatal message only has to print it.
  failure_line =
      "tavrune: cannot open " + description + " (tavrune-convert converts without one)\n";
  held_messages.clear();
  previous_ = qInstallMessageHandler(HoldOrFail);
}

DisplayOpening::~DisplayOpening() { Opened(); }

void DisplayOpening::Opened() {
  // Makes a second call harmless: the destructor after an explicit Opened() must not install the
  // old handler again or replay anything.
  if (!open_) return;
  open_ = false;
  qInstallMessageHandler(previous_);
  std::vector<HeldMessage> messages;
  // The handler is already restored and the queue moved to a local, so a message sent during the
  // replay cannot alter the list being walked.
  messages.swap(held_messages);
  for (const HeldMessage& message : messages) {
    const QMessageLogContext context(message.file.constData(), message.line,
                                     message.function.constData(), message.category.constData());
    if (previous_ != nullptr) {
      previous_(message.type, context, message.text);
    } else {
      qt_message_output(message.type, context, message.text);
    }
  }
}

}  // namespace keldo::gui
