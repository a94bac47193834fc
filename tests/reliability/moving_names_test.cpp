// A neighbour who changes names while a run goes on.
//
// The runner (`nobody`) converts from a private folder into a shared one;
// at one file-system call of the run, chosen in turn from every call that
// touches the units, another user (uid kNeighbour, who shares the group
// kTeam with the runner) replaces a name of the shared folder: with a link
// to the runner's private file, a link to the runner's FIFO (a node), a
// file of the neighbour's own, or nothing. The neighbour acts as a real
// process of that user, so the kernel's own rules (sticky bit, protected
// links) decide what it may do.
//
// Every run must end with the runner's private file and FIFO never opened
// (inotify watches them), no hidden name left in the shared folder, and an
// honest outcome: a run that reports success has placed its pair; one that
// fails leaves the earlier units (or, written in place, each unit either
// earlier or new). Rows may add checks of their own (the pair from one
// run after recovery).
//
// The test needs two users, so it runs only as root (as CI does).
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/make_file_system.hpp"
#include "keldo/run/conversion_run.hpp"
#include "sample_data_set.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/earlier_units.hpp"
#include "support/fault_injecting_file_system.hpp"
#include "support/ordinary_user.hpp"
#include "support/temp_dir.hpp"
#include "support/test_names.hpp"

namespace keldo::testing {
namespace {

namespace fs = std::filesystem;

constexpr PrecisionModel kModel = PrecisionModel::Low;
constexpr uid_t kRunner = kNobody;
constexpr uid_t kNeighbour = 65533;
constexpr gid_t kTeam = 65530;
const std::string kSecret = "the runner's private bytes\n";
const std::string kNeighbours = "unit elsat; { the neighbour's }\r\n";
const std::string kDeadId = "00000000000000a1";

const UnitTexts& Reference() {
  static const UnitTexts units = CleanRunUnits(kModel, 1);
  return units;
}

// How the shared folder lets others in.
enum class Folder {
  StickyWorld,  // 1777, root's
  StickyTeam,   // 3770, root's, group kTeam
  Team,         // 2775, the neighbour's, group kTeam
};

// What the neighbour puts in place of a name; NeighboursPair replaces
// both units at once, as a run of the neighbour's would.
enum class Plant { LinkToPrivate, LinkToFifo, NeighboursFile, Nothing, NeighboursPair };

const char* PlantName(Plant plant) {
  static constexpr const char* kNames[] = {"link to the private file", "link to the FIFO",
                                           "the neighbour's file", "nothing",
                                           "the neighbour's pair"};
  return kNames[static_cast<int>(plant)];
}

// Run: a conversion; Verify: --verify; Recover: a run whose data folder
// is empty, so it fails once it has recovered what a dead run left;
// Sample: keldo-sample writing a data set into the shared folder (it has
// no file layer to move names at, so the names are moved before it runs).
enum class Mode { Run, Verify, Recover, Sample };

const std::string kNeighboursIxsat = "unit ixsat; { the neighbour's run }\r\n";
const std::string kNeighboursElsat = "unit elsat; { the neighbour's run }\r\n";

// The scene of one run: a private folder of the runner's with the data
// set, the private file and the FIFO; the shared folder with the units.
class Scene {
 public:
  Scene() {
    fs::permissions(root_.Path(), fs::perms(0755));
    WriteDataSet(root_ / "private", kModel, 1);
    WriteBytes(root_ / "private/secret", kSecret);
    fs::create_directory(root_ / "private/empty");
    EXPECT_EQ(::mkfifo((root_ / "private/fifo").c_str(), 0600), 0);
    EXPECT_TRUE(GiveToNobody(root_ / "private"));
    EXPECT_EQ(::chmod((root_ / "private").c_str(), 0711), 0);
    EXPECT_EQ(::chmod((root_ / "private/secret").c_str(), 0600), 0);
  }
  fs::path Private() const { return root_ / "private"; }
  fs::path Shared() const { return root_ / "shared"; }

  // A fresh shared folder of `folder`'s kind.
  void MakeShared(Folder folder) const {
    fs::remove_all(Shared());
    fs::create_directory(Shared());
    const auto [owner, group, mode] = [&]() -> std::tuple<uid_t, gid_t, mode_t> {
      switch (folder) {
        case Folder::StickyWorld:
          return {0, 0, 01777};
        case Folder::StickyTeam:
          return {0, kTeam, 03770};
        case Folder::Team:
          return {kNeighbour, kTeam, 02775};
      }
      return {0, 0, 0755};
    }();
    EXPECT_EQ(::chown(Shared().c_str(), owner, group), 0);
    EXPECT_EQ(::chmod(Shared().c_str(), mode), 0);
  }

  // A file in the shared folder as `owner` leaves it.
  void Put(const std::string& name, const std::string& bytes, uid_t owner, mode_t mode) const {
    WriteBytes(Shared() / name, bytes);
    EXPECT_EQ(::chown((Shared() / name).c_str(), owner, kTeam), 0);
    EXPECT_EQ(::chmod((Shared() / name).c_str(), mode), 0);
  }

 private:
  TempDir root_;
};

struct Row {
  const char* name;
  Folder folder;
  std::function<void(const Scene&)> arrange;  // the units and names before the run
  std::vector<std::string> names;             // the names the neighbour replaces
  std::vector<Plant> plants;
  Mode mode = Mode::Run;
  bool in_place = false;  // the units are written in place
  // A row's own check of the shared folder after a run.
  std::function<void(const Scene&, bool succeeded)> check = [](const Scene&, bool) {};
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Becomes `user`, with kTeam as a supplementary group; in a child only.
void Become(uid_t user, gid_t group) {
  const gid_t groups[] = {kTeam};
  if (::setgroups(1, groups) != 0 || ::setresgid(group, group, group) != 0 ||
      ::setresuid(user, user, user) != 0) {
    ::_exit(120);
  }
}

// The neighbour replaces `name` of the shared folder with `plant`, as a
// process of its own; says whether the name now holds the plant.
bool Replace(const Scene& scene, const std::string& name, Plant plant) {
  const pid_t child = ::fork();
  if (child == 0) {
    Become(kNeighbour, kTeam);
    ::umask(0);  // the neighbour's file is one the runner may write
    const std::string path = (scene.Shared() / name).string();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) ::_exit(1);
    int made = 0;
    switch (plant) {
      case Plant::LinkToPrivate:
        made = ::symlink((scene.Private() / "secret").c_str(), path.c_str());
        break;
      case Plant::LinkToFifo:
        made = ::symlink((scene.Private() / "fifo").c_str(), path.c_str());
        break;
      case Plant::NeighboursFile: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        made = fd < 0 || ::write(fd, kNeighbours.data(), kNeighbours.size()) < 0 ? -1 : 0;
        if (fd >= 0) ::close(fd);
        break;
      }
      case Plant::Nothing:
        break;
      case Plant::NeighboursPair: {
        // A run of the neighbour's takes the folder's lock: while the
        // runner holds it, that run would wait, and comes after.
        const int folder = ::open(scene.Shared().c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0 || ::flock(folder, LOCK_EX | LOCK_NB) != 0) ::_exit(1);
        for (const auto& [unit, bytes] : {std::pair{"ixsat.pas", &kNeighboursIxsat},
                                          std::pair{"elsat.pas", &kNeighboursElsat}}) {
          const std::string written = (scene.Shared() / ".neighbour").string();
          const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0664);
          if (fd < 0 || ::write(fd, bytes->data(), bytes->size()) < 0 || ::close(fd) != 0 ||
              ::rename(written.c_str(), (scene.Shared() / unit).c_str()) != 0) {
            made = -1;
          }
        }
        break;
      }
    }
    ::_exit(made == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Outcome {
  bool succeeded = false;
  std::string failure;          // the failure's message and location
  std::vector<FileCall> calls;  // the run's file-system calls, in order
  bool planted = false;         // the neighbour's replacement happened
};

// Writes all of `text` to `fd`, then closes it.
void Send(int fd, const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t put = ::write(fd, rest.data(), rest.size());
    if (put <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  ::close(fd);
}

std::string ReceiveAll(int fd) {
  std::string text;
  char block[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, block, sizeof block)) > 0)
    text.append(block, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// One run as the runner; at call `at` (0: none) the neighbour replaces
// `name` with `plant` before the call is made.
Outcome RunOnce(const Scene& scene, const Row& row, int at, const std::string& name, Plant plant) {
  int request[2];
  int reply[2];
  int result[2];
  EXPECT_EQ(::pipe(request), 0);
  EXPECT_EQ(::pipe(reply), 0);
  EXPECT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(request[0]);
    ::close(reply[1]);
    ::close(result[0]);
    Become(kRunner, kRunner);
    ::umask(022);
    // A run that hangs (an open of a FIFO through a planted link blocks)
    // ends here instead, and the test fails on its status.
    ::alarm(120);
    std::ostringstream report;
    try {
      const std::unique_ptr<FileSystem> inputs =
          MakeFileSystem(row.mode == Mode::Recover ? scene.Private() / "empty" : scene.Private());
      const std::unique_ptr<FileSystem> shared = MakeFileSystem(scene.Shared());
      FaultInjectingFileSystem outputs(*shared);
      outputs.OnEachCall([&](const FileCall& call) {
        if (call.number != at) return;
        char byte = 'x';
        if (::write(request[1], &byte, 1) != 1 || ::read(reply[0], &byte, 1) != 1) ::_exit(121);
      });
      bool succeeded = false;
      try {
        if (row.mode == Mode::Sample) {
          sample::WriteSampleDataSet(scene.Shared(), {.records_per_file = 1});
        } else if (row.mode != Mode::Verify) {
          ConversionRun(kModel, {}, *inputs, outputs, RunOptions{.lock_wait_ms = 0});
        } else {
          VerifyUnits(kModel, {}, *inputs, outputs, 0);
        }
        succeeded = true;
      } catch (const Exception& failure) {
        report << "failure " << failure.Location() << ": " << failure.Message() << "\n";
      } catch (const std::runtime_error& failure) {
        report << "failure " << failure.what() << "\n";
      }
      if (succeeded) report << "success\n";
      for (const FileCall& call : outputs.Calls()) {
        report << call.number << ' ' << static_cast<int>(call.operation) << ' ' << call.path
               << '\n';
      }
    } catch (...) {
      report << "failure (setting up)\n";
    }
    Send(result[1], report.str());
    ::_exit(0);
  }
  ::close(request[1]);
  ::close(reply[0]);
  ::close(result[1]);
  Outcome outcome;
  char byte = 0;
  if (::read(request[0], &byte, 1) == 1) {
    outcome.planted = Replace(scene, name, plant);
    EXPECT_EQ(::write(reply[1], &byte, 1), 1);
  }
  ::close(request[0]);
  ::close(reply[1]);
  std::istringstream report(ReceiveAll(result[0]));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string line;
  std::getline(report, line);
  outcome.succeeded = line == "success";
  if (!outcome.succeeded) outcome.failure = line;
  while (std::getline(report, line)) {
    std::istringstream words(line);
    FileCall call{};
    int operation = 0;
    words >> call.number >> operation;
    call.operation = static_cast<FileOperation>(operation);
    std::getline(words >> std::ws, call.path);
    outcome.calls.push_back(call);
  }
  return outcome;
}

// Watches the runner's private file and FIFO for any open.
class OpenWatch {
 public:
  explicit OpenWatch(const Scene& scene) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    for (const char* file : {"secret", "fifo"}) {
      EXPECT_GE(::inotify_add_watch(fd_, (scene.Private() / file).c_str(),
                                    IN_OPEN | IN_ACCESS | IN_MODIFY),
                0);
    }
  }
  ~OpenWatch() { ::close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  // Whether either was opened since the last call.
  bool Opened() {
    alignas(inotify_event) char events[4096];
    bool any = false;
    while (::read(fd_, events, sizeof events) > 0) any = true;
    return any;
  }

 private:
  int fd_;
};

// The calls of a run that touch the units: up to the second coefficient
// file's open, and from the last one's close on. The files between
// repeat the same calls.
std::vector<int> UnitCalls(const std::vector<FileCall>& calls) {
  std::vector<int> numbers;
  bool between = false;
  for (const FileCall& call : calls) {
    if (call.operation == FileOperation::Write && between) continue;
    if (call.operation == FileOperation::Write && call.number > 1 &&
        calls[static_cast<std::size_t>(call.number - 2)].operation == FileOperation::Write) {
      continue;  // one write of a run of writes is enough
    }
    if (call.operation == FileOperation::Close && !call.path.empty() &&
        call.path.find("ixsat.pas") == std::string::npos &&
        call.path.find("elsat.pas") == std::string::npos) {
      between = true;
    }
    numbers.push_back(call.number);
  }
  return numbers;
}

// The call that put `unit` in place (renamed onto it or copied over it); 0
// where none did.
int PlacingCall(const std::vector<FileCall>& calls, const std::string& unit) {
  int placing = 0;
  for (const FileCall& call : calls) {
    const bool renamed_onto =
        call.operation == FileOperation::Rename && call.path.size() > unit.size() + 4 &&
        call.path.compare(call.path.size() - unit.size() - 4, unit.size() + 4, " -> " + unit) == 0;
    if (renamed_onto || (call.operation == FileOperation::CopyOver && call.path == unit)) {
      placing = call.number;
    }
  }
  return placing;
}

std::optional<std::string> RegularFileBytes(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return ReadBytes(path);
}

void CheckOutcome(const Scene& scene, const Row& row, const std::string& earlier_ix,
                  const std::string& earlier_el, const Outcome& outcome, int at,
                  const std::string& name) {
  // A run leaves no hidden name; recovery that could not finish may leave
  // the dead run's names for the next one, but only names the runner may
  // remove (its own files, or a folder that is not sticky).
  struct stat folder {};
  EXPECT_EQ(::stat(scene.Shared().c_str(), &folder), 0);
  for (const auto& entry : fs::directory_iterator(scene.Shared())) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(".ixsat.pas.", 0) != 0 && file.rfind(".elsat.pas.", 0) != 0) continue;
    struct stat status {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0);
    const bool removable = (folder.st_mode & S_ISVTX) == 0 || status.st_uid == kRunner;
    EXPECT_TRUE(row.mode == Mode::Recover && removable)
        << "left behind: " << file
        << "; the run: " << (outcome.succeeded ? "success" : outcome.failure);
  }
  if (row.mode != Mode::Run) return;
  const std::pair<const char*, std::pair<const std::string*, const std::string*>> units[] = {
      {"ixsat.pas", {&Reference().ixsat, &earlier_ix}},
      {"elsat.pas", {&Reference().elsat, &earlier_el}}};
  for (const auto& [unit, texts] : units) {
    const auto& [fresh, earlier] = texts;
    // A name the neighbour replaced is the neighbour's from then on.
    if (outcome.planted && name == unit) {
      if (!outcome.succeeded || at > PlacingCall(outcome.calls, unit)) continue;
    }
    const std::optional<std::string> bytes = RegularFileBytes(scene.Shared() / unit);
    const std::string on_disk = bytes.value_or("(none)");
    if (outcome.succeeded) {
      EXPECT_EQ(on_disk, *fresh) << unit << " after a run that reported success";
    } else if (row.in_place) {
      EXPECT_TRUE(on_disk == *fresh || on_disk == *earlier) << unit;
    } else {
      EXPECT_EQ(on_disk, *earlier) << unit << " after a failed run";
    }
  }
}

void RunRow(const Row& row) {
  Scene scene;
  OpenWatch watch(scene);
  scene.MakeShared(row.folder);
  row.arrange(scene);
  const auto bytes_of = [&](const char* unit) {
    return RegularFileBytes(scene.Shared() / unit).value_or("(none)");
  };
  const std::string earlier_ix = bytes_of("ixsat.pas");
  const std::string earlier_el = bytes_of("elsat.pas");
  if (row.mode == Mode::Sample) {
    for (const std::string& name : row.names) {
      for (const Plant plant : row.plants) {
        SCOPED_TRACE(name + " becomes " + PlantName(plant));
        scene.MakeShared(row.folder);
        row.arrange(scene);
        ASSERT_TRUE(Replace(scene, name, plant));
        const Outcome outcome = RunOnce(scene, row, 0, name, plant);
        EXPECT_FALSE(watch.Opened()) << "the runner's private file or FIFO was opened; "
                                     << (outcome.succeeded ? "success" : outcome.failure);
        EXPECT_TRUE(ReadBytes(scene.Private() / "secret") == kSecret)
            << "the runner's private file changed";
        static_cast<void>(watch.Opened());  // the read just made
        EXPECT_FALSE(outcome.succeeded) << "a planted name was written as a sample file";
        if (::testing::Test::HasFailure()) return;
      }
    }
    return;
  }
  const Outcome clean = RunOnce(scene, row, 0, "", Plant::Nothing);
  ASSERT_FALSE(clean.calls.empty()) << clean.failure;
  ASSERT_FALSE(watch.Opened());
  for (const int at : UnitCalls(clean.calls)) {
    const FileCall& call = clean.calls[static_cast<std::size_t>(at - 1)];
    for (const std::string& name : row.names) {
      for (const Plant plant : row.plants) {
        SCOPED_TRACE("at call " + std::to_string(at) + " (" + FileOperationName(call.operation) +
                     " " + call.path + "), " + name + " becomes " + PlantName(plant));
        scene.MakeShared(row.folder);
        row.arrange(scene);
        const Outcome outcome = RunOnce(scene, row, at, name, plant);
        EXPECT_FALSE(watch.Opened()) << "the runner's private file or FIFO was opened; "
                                     << (outcome.succeeded ? "success" : outcome.failure);
        EXPECT_TRUE(ReadBytes(scene.Private() / "secret") == kSecret)
            << "the runner's private file changed";
        static_cast<void>(watch.Opened());  // the read just made
        CheckOutcome(scene, row, earlier_ix, earlier_el, outcome, at, name);
        row.check(scene, outcome.succeeded);
        if (::testing::Test::HasFailure()) return;  // one scene that shows the fault is enough
      }
    }
  }
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The runner's earlier units, then a run of the runner's killed between
// placing ixsat.pas and placing elsat.pas (every call fails from that
// rename on, so not even the undo happens).
void DeadRunBetweenThePlacingRenames(const Scene& scene, bool earlier_ixsat_linked = false) {
  scene.Put("ixsat.pas", kOldIxsat, kRunner, 0664);
  scene.Put("elsat.pas", kOldElsat, kRunner, 0664);
  if (earlier_ixsat_linked)
    fs::create_hard_link(scene.Shared() / "ixsat.pas", scene.Shared() / "keep.pas");
  const std::unique_ptr<FileSystem> inputs = MakeFileSystem(scene.Private());
  const std::unique_ptr<FileSystem> shared = MakeFileSystem(scene.Shared());
  FaultInjectingFileSystem outputs(*shared);
  bool dead = false;
  outputs.OnEachCall([&](const FileCall& call) {
    dead = dead || (call.operation == FileOperation::Rename && EndsWith(call.path, "-> elsat.pas"));
    if (dead) throw EInOutError(1117);
  });
  EXPECT_THROW(ConversionRun(kModel, {}, *inputs, outputs, RunOptions{.lock_wait_ms = 0}),
               Exception);
  for (const auto& entry : fs::directory_iterator(scene.Shared())) {
    EXPECT_EQ(::lchown(entry.path().c_str(), kRunner, kTeam), 0);
  }
}

// The units are a pair from one run: the dead run's, completed, or the
// neighbour's. (A neighbour who renames the units without the lock can
// always mix them in a folder that is not sticky; the neighbour's pair
// here comes from a run, which takes the lock.)
void PairFromOneRun(const Scene& scene, bool) {
  const std::string ixsat = RegularFileBytes(scene.Shared() / "ixsat.pas").value_or("(none)");
  const std::string elsat = RegularFileBytes(scene.Shared() / "elsat.pas").value_or("(none)");
  const bool dead_runs = ixsat == Reference().ixsat && elsat == Reference().elsat;
  const bool neighbours = ixsat == kNeighboursIxsat && elsat == kNeighboursElsat;
  EXPECT_TRUE(dead_runs || neighbours)
      << "a pair from two runs: ixsat.pas "
      << (ixsat == Reference().ixsat ? "of the dead run" : ixsat.substr(0, 40)) << ", elsat.pas "
      << (elsat == Reference().elsat ? "of the dead run" : elsat.substr(0, 40));
}

// Recovery finished: the dead run's pair in place, no hidden name left, and
// the earlier ixsat.pas still under its other name.
void DeadRunsPairCompleted(const Scene& scene, bool) {
  EXPECT_TRUE(RegularFileBytes(scene.Shared() / "ixsat.pas") == Reference().ixsat);
  EXPECT_TRUE(RegularFileBytes(scene.Shared() / "elsat.pas") == Reference().elsat);
  EXPECT_EQ(RegularFileBytes(scene.Shared() / "keep.pas"), kOldIxsat);
  for (const auto& entry : fs::directory_iterator(scene.Shared())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path().filename();
  }
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // The neighbour's units in a sticky folder are written in place; a
      // unit swapped for a link is refused before a byte is written.
      {"InPlaceUnitSwappedForALink",
       Folder::StickyWorld,
       [](const Scene& scene) {
         scene.Put("ixsat.pas", kOldIxsat, kNeighbour, 0666);
         scene.Put("elsat.pas", kOldElsat, kNeighbour, 0666);
       },
       {"elsat.pas", "ixsat.pas"},
       {Plant::LinkToPrivate, Plant::LinkToFifo},
       Mode::Run,
       /*in_place=*/true},
      // A colleague's link in a sticky folder only a group may write.
      {"GroupStickyMissingUnitMadeALink",
       Folder::StickyTeam,
       [](const Scene& scene) { scene.Put("ixsat.pas", kOldIxsat, kRunner, 0644); },
       {"elsat.pas"},
       {Plant::LinkToPrivate, Plant::LinkToFifo}},
      // A first unit planted once the run has started is neither read nor
      // copied.
      {"PlantedFirstUnit",
       Folder::StickyWorld,
       [](const Scene&) {},
       {"ixsat.pas"},
       {Plant::LinkToPrivate, Plant::LinkToFifo, Plant::NeighboursFile}},
      // A unit that another user creates after the judgement gets no
      // backup name the runner could not remove again.
      {"UnitCreatedAfterTheJudgement",
       Folder::StickyTeam,
       [](const Scene&) {},
       {"ixsat.pas", "elsat.pas"},
       {Plant::NeighboursFile}},
      // In a team folder, the neighbour's run replaces the pair that a
      // dead run of the runner's left half placed: recovery completes the
      // dead run's pair only over the first unit it placed.
      {"RecoveryAfterAnotherUsersRun",
       Folder::Team,
       [](const Scene& scene) { DeadRunBetweenThePlacingRenames(scene); },
       {"both units"},
       {Plant::NeighboursPair},
       Mode::Recover,
       false,
       PairFromOneRun},
      // The earlier ixsat.pas has a second hard link: the backup the dead
      // run made of it has three names, and is still the runner's to
      // remove (the neighbour's attempts to move names fail in a sticky
      // folder).
      {"RecoveryOfABackupWithMoreLinks",
       Folder::StickyTeam,
       [](const Scene& scene) { DeadRunBetweenThePlacingRenames(scene, true); },
       {"ixsat.pas", "keep.pas"},
       {Plant::Nothing},
       Mode::Recover,
       false,
       DeadRunsPairCompleted},
      // keldo-sample neither follows a planted link nor writes another
      // user's file.
      {"SampleDataOverPlantedNames",
       Folder::StickyWorld,
       [](const Scene& scene) {
         for (const char* folder : {"higprec", "lowprec"}) {
           fs::create_directory(scene.Shared() / folder);
           EXPECT_EQ(::chmod((scene.Shared() / folder).c_str(), 01777), 0);
         }
       },
       {"higprec/mars.1995", "lowprec/uranus.2020"},
       {Plant::LinkToPrivate, Plant::LinkToFifo, Plant::NeighboursFile},
       Mode::Sample},
      // --verify trusts the names as a run does.
      {"VerifyMeetsPlantedLinks",
       Folder::StickyWorld,
       [](const Scene&) {},
       {"ixsat.pas", "elsat.pas"},
       {Plant::LinkToPrivate, Plant::LinkToFifo},
       Mode::Verify},
  };
  return rows;
}

class MovingNames : public ::testing::TestWithParam<Row> {};

TEST_P(MovingNames, RunnersFilesUntouchedOutcomeHonestNothingLeft) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two ordinary users";
  RunRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, MovingNames, ::testing::ValuesIn(Rows()), RowName<Row>);

}  // namespace
}  // namespace keldo::testing
