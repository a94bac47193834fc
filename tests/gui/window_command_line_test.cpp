// The desktop program's command line, read in process and answered by the
// real program without a display.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gui/window_command_line.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

// Checks how the desktop program reads its arguments, both by calling ParseWindowCommandLine
// directly and by running the built binary as a child process and comparing its exit code and
// output. Most tests are tables: a slot ending in _data fills the rows, and the slot of the same
// name runs once per row, fetching the columns by name. The child processes get no display
// variables from the session running the tests, so the answers do not depend on it. The metatype
// declarations let Action and the optional string serve as column types.
Q_DECLARE_METATYPE(keldo::gui::WindowCommandLine::Action)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace keldo {

namespace {

using Action = gui::WindowCommandLine::Action;

struct Answer {
  // Stays -1 when the program did not start, ran too long or crashed. No row expects -1, so each
  // of these fails the exit code comparison.
  int exit_code = -1;
  QString out;
  QString err;
};

// Runs the program with no display in its environment (but `display`, when
// given) and no toolkit platform chosen.
Answer RunProgram(const QStringList& arguments, const QString& display = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The rest of the environment is passed on. An inherited QT_QPA_PLATFORM=offscreen, for one,
  // would let Qt start with no display at all.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  // Inserted after the removal, so the child sees the caller's value or none; an empty string
  // leaves DISPLAY unset.
  if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(KELDO_TAVRUNE_BINARY), arguments);
  // False after 30 seconds, and also when the program could not be started. A child still running
  // is killed when `program` is destroyed.
  if (!program.waitForFinished(30000)) return {};
  Answer answer;
  // exitCode() means something only after a normal exit, so a crash is mapped to -1.
  answer.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  answer.out = QString::fromLocal8Bit(program.readAllStandardOutput());
  answer.err = QString::fromLocal8Bit(program.readAllStandardError());
  return answer;
}

// The program's arguments as the command line gives them to it.
std::vector<std::string> Words(const QStringList& arguments) {
  // The program's name comes first, as in argv, so even an empty argument list gives one word.
  std::vector<std::string> words{"tavrune"};
  for (const QString& argument : arguments) words.push_back(argument.toStdString());
  return words;
}

// Keeps absent apart from empty: nullopt stays nullopt, while "" becomes a present, empty QString.
std::optional<QString> Text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return QString::fromStdString(*text);
}

}  // namespace

class WindowCommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void reads_data() {
    // Rows must stream their values in this column order and with exactly these types, which is
    // why `text` below returns an optional and not a plain QString.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<std::optional<QString>>("platform");
    const std::optional<QString> none;
    const auto text = [](const char* value) {
      return std::optional<QString>(QString::fromLatin1(value));
    };
    QTest::newRow("nothing") << QStringList{} << Action::ShowWindow << none << none;
    QTest::newRow("folder") << QStringList{"data"} << Action::ShowWindow << text("data") << none;
    // Without the "--" a leading dash would mark an option.
    QTest::newRow("folder after --")
        << QStringList{"--", "-data"} << Action::ShowWindow << text("-data") << none;
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << none << none;
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << none << none;
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << none << none;
    QTest::newRow("-v") << QStringList{"-v"} << Action::ShowVersion << none << none;
    QTest::newRow("first answer wins")
        << QStringList{"-v", "--help"} << Action::ShowVersion << none << none;
    // The same unknown option is refused when it stands alone, so this row shows that reading
    // stops at --help.
    QTest::newRow("nothing read after --help")
        << QStringList{"--help", "--frobnicate"} << Action::ShowHelp << none << none;
    // -platform takes the next word and -reverse takes none; if -reverse took one, "data" would be
    // swallowed and no folder found.
    QTest::newRow("toolkit options") << QStringList{"-platform", "offscreen", "-reverse", "data"}
                                     << Action::ShowWindow << text("data") << text("offscreen");
    QTest::newRow("toolkit option, two dashes")
        << QStringList{"--style", "Fusion"} << Action::ShowWindow << none << none;
  }
  void reads() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(std::optional<QString>, folder);
    QFETCH(std::optional<QString>, platform);
    const gui::WindowCommandLine command = gui::ParseWindowCommandLine(Words(arguments));
    QCOMPARE(command.action, action);
    QCOMPARE(Text(command.folder), folder);
    QCOMPARE(Text(command.platform), platform);
  }

  void refuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const auto text = [](const char* value) { return QString::fromLatin1(value); };
    QTest::newRow("unknown long") << QStringList{"--frobnicate"}
                                  << text("unrecognised option '--frobnicate'");
    QTest::newRow("unknown short") << QStringList{"-x"} << text("unrecognised option '-x'");
    // Short options cannot be bundled: -h and -v are each accepted alone, but the joined word is
    // refused whole.
    QTest::newRow("clustered") << QStringList{"-hv"} << text("unrecognised option '-hv'");
    QTest::newRow("value missing")
        << QStringList{"-platform"} << text("option '-platform' needs a value");
    QTest::newRow("value given to --help")
        << QStringList{"--help=all"} << text("option '--help' takes no value");
    // Unlike --help=all above, this option does take a value, so the message tells how to give it.
    QTest::newRow("toolkit value joined")
        << QStringList{"-platform=offscreen"}
        << text("option '-platform' takes its value as the next argument");
    QTest::newRow("two folders") << QStringList{"a", "b"}
                                 << text("only one folder may be given, not 'b' as well");
    // An empty argument counts as a folder given, unlike the empty list that opens the window.
    QTest::newRow("empty folder") << QStringList{""} << text("the folder name is empty");
  }
  void refuses() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    try {
      // QFAIL is reached only if parsing returns. An exception of another type is not caught here,
      // so it cannot pass for a refusal.
      gui::ParseWindowCommandLine(Words(arguments));
      QFAIL("accepted");
    } catch (const gui::WindowUsageError& error) {
      QCOMPARE(QString::fromStdString(error.what()), message);
    }
  }

  void programAnswersWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("out_begins");
    QTest::addColumn<QString>("err_begins");
    const QString usage = QStringLiteral("Usage: tavrune [FOLDER]\n");
    const QString version = QStringLiteral("tavrune " KELDO_PROJECT_VERSION "\n");
    const QString nothing;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << nothing;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << nothing;
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << nothing;
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << nothing;
    // Exit code 2 marks a refused command line; 1 marks a well-formed one that could not be
    // carried out.
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 2 << nothing
        << QStringLiteral("tavrune: unrecognised option '--frobnicate'\nTry 'tavrune --help'.\n");
    QTest::newRow("no display")
        << QStringList{} << 1 << nothing
        << QStringLiteral("tavrune: no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    // There is no display here either, so this answer shows that the folder is checked before the
    // display.
    QTest::newRow("no such folder")
        << QStringList{"/nonexistent/keldo"} << 1 << nothing
        << QStringLiteral("tavrune: /nonexistent/keldo: No such file or directory\n");
  }
  void programAnswersWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    QFETCH(QString, out_begins);
    QFETCH(QString, err_begins);
    const Answer answer = RunProgram(arguments);
    QCOMPARE(answer.exit_code, exit_code);
    QVERIFY2(answer.out.startsWith(out_begins), qPrintable(answer.out));
    QVERIFY2(answer.err.startsWith(err_begins), qPrintable(answer.err));
    // startsWith("") holds for any text, so a stream expected to be silent needs its own check.
    if (out_begins.isEmpty()) QCOMPARE(answer.out, QString());
    if (err_begins.isEmpty()) QCOMPARE(answer.err, QString());
    // Catches extra lines after the expected beginning. Usage errors exit with 2 and print two
    // lines, so they are left out.
    if (exit_code == 1) QCOMPARE(answer.err.count(QLatin1Char('\n')), 1);
  }

  // A folder whose name is not UTF-8 is entered by its bytes: the start
  // goes on to look for the display (there is none here).
  void folderNotInUtf8OpensByItsBytes() {
    const testing::TempDir dir;
    // The byte 0xff never occurs in UTF-8. The name stays in a std::string because a QString could
    // not carry it unchanged, which also rules out RunProgram.
    const std::string folder = (dir.Path() / "dir\xff").string();
    QVERIFY(QDir().mkpath(QString::fromStdString(dir.Path().string())));
    QVERIFY(std::filesystem::create_directory(folder));
    const testing::ProcessResult result =
        testing::RunProcess({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                             "QT_QPA_PLATFORM", KELDO_TAVRUNE_BINARY, folder});
    QCOMPARE(result.exit_code, 1);
    // A missing folder is reported before a missing display, so this message means the folder was
    // found.
    QVERIFY2(result.err.starts_with("tavrune: no display: "), result.err.c_str());
    // And a missing one is named by its own bytes.
    const testing::ProcessResult missing =
        testing::RunProcess({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                             "QT_QPA_PLATFORM", KELDO_TAVRUNE_BINARY, folder + "\xfe"});
    QCOMPARE(missing.exit_code, 1);
    // Compared as bytes: decoded to QString, 0xff and 0xfe would both turn into the replacement
    // character and a mix-up would go unseen.
    QCOMPARE(QByteArray::fromStdString(missing.err),
             QByteArray::fromStdString("tavrune: " + folder + "\xfe: No such file or directory\n"));
  }

  // Display numbers no X server here listens on: one line that names the
  // display, not the toolkit's text about plugins and reinstalling.
  void unreachableDisplayIsOneLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("named");
    QTest::newRow("DISPLAY") << QStringList{} << QStringLiteral(":4093")
                             << QStringLiteral("the display ':4093'");
    QTest::newRow("-display") << QStringList{"-display", ":4094"} << QString()
                              << QStringLiteral("the display ':4094'");
    // Two different numbers show which one was used.
    QTest::newRow("-display beats DISPLAY")
        << QStringList{"-display", ":4094"} << QStringLiteral(":4093")
        << QStringLiteral("the display ':4094'");
  }
  void unreachableDisplayIsOneLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, named);
    const Answer answer = RunProgram(arguments, display);
    QCOMPARE(answer.exit_code, 1);
    // The whole text is compared, so a single added line from the toolkit fails the test.
    QCOMPARE(answer.err, QStringLiteral("tavrune: cannot open ") + named +
                             QStringLiteral(" (tavrune-convert converts without one)\n"));
    QCOMPARE(answer.out, QString());
  }
};

}  // namespace keldo

// Creates a QCoreApplication, so the test itself runs without a display.
QTEST_GUILESS_MAIN(keldo::WindowCommandLineTest)
#include "window_command_line_test.moc"
