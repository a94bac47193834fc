// The replacement's own attack surface, end to end from the companion:
// units that are device nodes, FIFOs or sockets; names another user plants
// beside the units; a lock held by anyone who may read the directory;
// cross-linked directories; set-id bits of another owner's unit; a signal
// at the create of a temporary; a sticky shared directory; a file system
// without permission bits; a reservation on a full disk.
//
// Each row arranges a directory with a data set and earlier units, runs
// the companion (as `nobody` through setpriv where the row needs an
// ordinary user and the tests run as root; under strace where a system
// call must fail), and checks the exit status, the exact standard error,
// the units and the names left in the directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "support/coefficient_fixtures.hpp"
#include "support/command_wraps.hpp"
#include "support/companion_failure.hpp"
#include "support/earlier_units.hpp"
#include "support/ordinary_user.hpp"
#include "support/scene_rows.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/test_names.hpp"

namespace keldo {
namespace {

namespace fs = std::filesystem;
using testing::EarlierUnitsScene;
using testing::Failure;
using testing::IsRoot;
using testing::kNobody;
using testing::kOldElsat;
using testing::kOldIxsat;
using testing::Listing;
using testing::NoArrangement;
using testing::Plain;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::SceneRow;
using testing::Strace;
using testing::StraceWith;
using testing::TempDir;
using testing::Units;
using testing::Wrap;
using testing::WriteBytes;

constexpr PrecisionModel kModel = PrecisionModel::High;
// A run id of 16 hex digits, and one above it.
const std::string kLowId = "0000000000000001";
const std::string kHighId = "fffffffffffffff0";

// What a clean run writes for the data set.
const testing::UnitTexts& Reference() {
  static const testing::UnitTexts units = testing::CleanRunUnits(kModel, 2);
  return units;
}

struct stat StatOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A directory readable by all with the data set and earlier units.
class Scene : public testing::EarlierUnitsScene {
 public:
  Scene() : EarlierUnitsScene(kModel, 2) {}
};

// The directory as a sticky one that everyone may write, owned by root,
// with both units and the data set given to nobody.
void ShareSticky(const EarlierUnitsScene& scene) {
  ASSERT_TRUE(testing::GiveToNobody(scene.Path()));
  ASSERT_EQ(::chown(scene.Path().c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(scene.Path().c_str(), 01777), 0);
}

// A file of root's, as another user plants it.
void PlantFile(const fs::path& path, const std::string& bytes) {
  WriteBytes(path, bytes);
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
}

void MakeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

const std::vector<SceneRow>& Cases() {
  static const std::vector<SceneRow> cases = {
      // Row 1: a unit that is, or links to, a node is refused before the
      // first status text, and the node stays what it was.
      {"ElsatLinksToDevNull",
       [](const EarlierUnitsScene& scene) {
         fs::remove(scene / "elsat.pas");
         fs::create_symlink("/dev/null", scene / "elsat.pas");
       },
       Plain,
       {},
       1,
       Failure("elsat.pas: File access denied."),
       Units::Earlier,
       false,
       false,
       [](const EarlierUnitsScene&) { EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode)); }},
      {"ElsatIsAFifo",
       [](const EarlierUnitsScene& scene) {
         fs::remove(scene / "elsat.pas");
         ASSERT_EQ(::mkfifo((scene / "elsat.pas").c_str(), 0644), 0);
       },
       Plain,
       {},
       1,
       Failure("elsat.pas: File access denied."),
       Units::Earlier,
       false,
       false,
       [](const EarlierUnitsScene& scene) {
         EXPECT_TRUE(S_ISFIFO(StatOf(scene / "elsat.pas").st_mode));
       }},
      {"IxsatIsASocket",
       [](const EarlierUnitsScene& scene) {
         fs::remove(scene / "ixsat.pas");
         MakeSocket(scene / "ixsat.pas");
       },
       Plain,
       {},
       1,
       Failure("ixsat.pas: File access denied."),
       Units::Earlier,
       false,
       false,
       [](const EarlierUnitsScene& scene) {
         EXPECT_TRUE(S_ISSOCK(StatOf(scene / "ixsat.pas").st_mode));
       }},
      // A coefficient file that is a socket is no file to read (code 1).
      {"CoefficientFileIsASocket",
       [](const EarlierUnitsScene& scene) {
         fs::remove(scene / "higprec/mars.1995");
         MakeSocket(scene / "higprec/mars.1995");
       },
       Plain,
       {"--quiet"},
       1,
       Failure("higprec/mars.1995: I/O error 1."),
       Units::Earlier},
      // Both units one file: refused, not "I/O error 17".
      {"ElsatLinksToIxsat",
       [](const EarlierUnitsScene& scene) {
         fs::remove(scene / "elsat.pas");
         fs::create_symlink("ixsat.pas", scene / "elsat.pas");
       },
       Plain,
       {},
       1,
       Failure("elsat.pas: File access denied."),
       Units::Earlier},
      // Row 7: the set-id bits of nobody's unit never reach root's new one
      // (root runs here: an ordinary user's writes clear the bits anyway).
      {"SetIdBitsOfAnotherOwnersUnit",
       [](const EarlierUnitsScene& scene) {
         ASSERT_EQ(::chown((scene / "elsat.pas").c_str(), kNobody, kNobody), 0);
         ASSERT_EQ(::chmod((scene / "elsat.pas").c_str(), 06777), 0);
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       false,
       false,
       [](const EarlierUnitsScene& scene) {
         const struct stat status = StatOf(scene / "elsat.pas");
         EXPECT_EQ(status.st_uid, 0U);
         EXPECT_EQ(status.st_mode & 07777, 0777U);
       }},
      // The same for an ordinary user, whose unit's group is one the user
      // cannot give a file: the new unit has the user's group, and so
      // no set-group-ID bit (02644: no write of the user's clears it).
      {"SetGroupIdBitOfAGroupTheRunnerCannotSet",
       [](const EarlierUnitsScene& scene) {
         ASSERT_TRUE(testing::GiveToNobody(scene.Path()));
         ASSERT_EQ(::chown((scene / "elsat.pas").c_str(), kNobody, 0), 0);
         ASSERT_EQ(::chmod((scene / "elsat.pas").c_str(), 02644), 0);
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       true,
       false,
       [](const EarlierUnitsScene& scene) {
         const struct stat status = StatOf(scene / "elsat.pas");
         EXPECT_EQ(status.st_gid, kNobody);
         EXPECT_EQ(status.st_mode & 07777, 0644U);
       }},
      // An ordinary user's own unit keeps its set-id bits (same owner, same
      // group), although that user's writes clear them as they go.
      {"SetIdBitsOfTheRunnersOwnUnit",
       [](const EarlierUnitsScene& scene) {
         ASSERT_TRUE(testing::GiveToNobody(scene.Path()));
         ASSERT_EQ(::chmod((scene / "elsat.pas").c_str(), 06755), 0);
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       true,
       false,
       [](const EarlierUnitsScene& scene) {
         const struct stat status = StatOf(scene / "elsat.pas");
         EXPECT_EQ(status.st_uid, kNobody);
         EXPECT_EQ(status.st_mode & 07777, 06755U);
       }},
      // Row 9: units nobody may write but not rename over (sticky, both of
      // root's) are written in place; nothing is left nobody cannot remove.
      {"StickyDirectoryUnitsOfAnotherOwner",
       [](const EarlierUnitsScene& scene) {
         ShareSticky(scene);
         for (const char* unit : {"ixsat.pas", "elsat.pas"}) {
           ASSERT_EQ(::chown((scene / unit).c_str(), 0, 0), 0);
           ASSERT_EQ(::chmod((scene / unit).c_str(), 0666), 0);
         }
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       true,
       false,
       [](const EarlierUnitsScene& scene) { EXPECT_EQ(StatOf(scene / "elsat.pas").st_uid, 0U); }},
      // ... and where one of them is missing, the run is refused at once.
      {"StickyDirectoryOneUnitMissing",
       [](const EarlierUnitsScene& scene) {
         ShareSticky(scene);
         ASSERT_EQ(::chown((scene / "ixsat.pas").c_str(), 0, 0), 0);
         ASSERT_EQ(::chmod((scene / "ixsat.pas").c_str(), 0666), 0);
         fs::remove(scene / "elsat.pas");
       },
       Plain,
       {},
       1,
       Failure("ixsat.pas: File access denied."),
       Units::Earlier,
       true},
      // ... but the runner's own units there are replaced by a rename, as
      // anywhere: new files, and a hard link to an earlier unit keeps it.
      {"StickyDirectoryUnitsOfTheRunner",
       [](const EarlierUnitsScene& scene) {
         ShareSticky(scene);
         fs::create_hard_link(scene / "ixsat.pas", scene / "ixsat-earlier.pas");
         fs::create_hard_link(scene / "elsat.pas", scene / "elsat-earlier.pas");
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       true,
       false,
       [](const EarlierUnitsScene& scene) {
         EXPECT_EQ(ReadBytes(scene / "ixsat-earlier.pas"), kOldIxsat);
         EXPECT_EQ(ReadBytes(scene / "elsat-earlier.pas"), kOldElsat);
         EXPECT_EQ(StatOf(scene / "ixsat.pas").st_nlink, 1U);
         EXPECT_EQ(StatOf(scene / "elsat.pas").st_uid, kNobody);
       }},
      // Row 10: no permission bits to keep is no failure ...
      {"FileSystemWithoutModes",
       NoArrangement,
       Strace("inject=fchmod:error=ENOSYS"),
       {"--quiet"},
       0,
       "",
       Units::New},
      // ... nor are no owners (a FUSE file system without fchown), where
      // the earlier unit's group differs from the runner's.
      {"FileSystemWithoutOwners",
       [](const testing::EarlierUnitsScene& scene) {
         for (const char* unit : {"ixsat.pas", "elsat.pas"}) {
           ASSERT_EQ(::chown((scene / unit).c_str(), static_cast<uid_t>(-1), 65530), 0);
         }
       },
       Strace("inject=fchown:error=ENOSYS"),
       {"--quiet"},
       0,
       "",
       Units::New},
      {"FileSystemRefusingOwners",
       [](const testing::EarlierUnitsScene& scene) {
         for (const char* unit : {"ixsat.pas", "elsat.pas"}) {
           ASSERT_EQ(::chown((scene / unit).c_str(), static_cast<uid_t>(-1), 65530), 0);
         }
       },
       Strace("inject=fchown:error=EOPNOTSUPP"),
       {"--quiet"},
       0,
       "",
       Units::New},
      // ... and a refused mode fails as it is, not by writing in place.
      {"ModeRefused",
       NoArrangement,
       Strace("inject=fchmod:error=EPERM"),
       {"--quiet"},
       1,
       Failure("ixsat.pas: File access denied."),
       Units::Earlier},
      // Row 4: in place (the directory is root's), the second reservation
      // meets a full disk: both units stay byte for byte.
      {"InPlaceReservationOnAFullDisk",
       [](const EarlierUnitsScene& scene) {
         ASSERT_TRUE(testing::GiveToNobody(scene.Path()));
         ASSERT_EQ(::chown(scene.Path().c_str(), 0, 0), 0);
       },
       Strace("inject=fallocate:error=ENOSPC:when=2"),
       {"--quiet"},
       1,
       Failure("elsat.pas: I/O error 112."),
       Units::Earlier,
       true},
      // In place with a TMPDIR that does not exist: the failure names it.
      {"InPlaceWithAMissingTmpdir",
       [](const EarlierUnitsScene& scene) {
         ASSERT_TRUE(testing::GiveToNobody(scene.Path()));
         ASSERT_EQ(::chown(scene.Path().c_str(), 0, 0), 0);
       },
       [](std::vector<std::string> convert) {
         convert.insert(convert.begin(), {"env", "TMPDIR=/nonexistent-keldo"});
         return convert;
       },
       {"--quiet"},
       1,
       Failure("/nonexistent-keldo (TMPDIR): Invalid filename."),
       Units::Earlier,
       true},
      // Out of memory while the directory is listed is that, not "I/O error 12".
      {"OutOfMemoryWhileListing",
       NoArrangement,
       Strace("inject=getdents64:error=ENOMEM"),
       {"--quiet"},
       1,
       Failure("Out of memory."),
       Units::Earlier},
  };
  return cases;
}

class ReplacementThreat : public ::testing::TestWithParam<SceneRow> {};

TEST_P(ReplacementThreat, EndsRightWithEverythingInPlace) {
  if (!IsRoot()) GTEST_SKIP() << "the rows arrange files of root and of nobody";
  testing::RunSceneRow(GetParam(), KELDO_CONVERT_BINARY, kModel, 2, Reference());
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplacementThreat, ::testing::ValuesIn(Cases()),
                         testing::RowName<SceneRow>);

// ---------------------------------------------------------------------------
// Row 2: names another user (root here) plants beside nobody's units in a
// sticky shared directory. Recovery moves or removes only regular files of
// the runner with one name (or, as a backup, of the runner's with any), so
// every other planted name stays as it was, none becomes a unit, and the
// run writes both units.

enum class Planted { OthersFile, Link, Directory, RunnersHardLink };

struct PlantedCase {
  const char* name;
  Planted kind;
  const char* unit;   // whose hidden name
  const char* stage;  // "tmp", "ready", "bak"
  const std::string* id;
};

void PrintTo(const PlantedCase& row, std::ostream* out) { *out << row.name; }

std::vector<PlantedCase> PlantedCases() {
  std::vector<PlantedCase> cases;
  static std::vector<std::string> names;
  names.reserve(64);
  for (const Planted kind :
       {Planted::OthersFile, Planted::Link, Planted::Directory, Planted::RunnersHardLink}) {
    for (const char* unit : {"ixsat", "elsat"}) {
      for (const char* stage : {"tmp", "ready", "bak"}) {
        for (const std::string* id : {&kLowId, &kHighId}) {
          const char* kind_name = kind == Planted::OthersFile  ? "OthersFile"
                                  : kind == Planted::Link      ? "Link"
                                  : kind == Planted::Directory ? "Directory"
                                                               : "RunnersHardLink";
          names.push_back(std::string(kind_name) + "_" + unit + "_" + stage +
                          (id == &kLowId ? "_LowId" : "_HighId"));
          cases.push_back({names.back().c_str(), kind, unit, stage, id});
        }
      }
    }
  }
  return cases;
}

class PlantedName : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedName, IsLeftAloneAndNeverBecomesAUnit) {
  const PlantedCase& row = GetParam();
  if (!IsRoot()) GTEST_SKIP() << "planting another user's names needs root";
  const testing::UnitTexts& reference = Reference();
  Scene scene;
  ShareSticky(scene);
  const std::string hidden = std::string(".") + row.unit + ".pas." + *row.id + "." + row.stage;
  const fs::path planted = scene / hidden;
  // A second name of the same run, so the planted one looks like part of a
  // dead run's replacement ("ready" of both units: never placed).
  const fs::path companion_name =
      scene / (std::string(".") + (std::string(row.unit) == "ixsat" ? "elsat" : "ixsat") + ".pas." +
               *row.id + ".ready");
  PlantFile(companion_name, "planted too");
  switch (row.kind) {
    case Planted::OthersFile:
      PlantFile(planted, "planted");
      break;
    case Planted::Link:
      fs::create_symlink("/etc/passwd", planted);
      ASSERT_EQ(::lchown(planted.c_str(), 0, 0), 0);
      break;
    case Planted::Directory:
      fs::create_directory(planted);
      break;
    case Planted::RunnersHardLink:
      // The runner's own file, with a second name: no run made it.
      WriteBytes(scene / "notes.txt", "the runner's notes");
      ASSERT_EQ(::chown((scene / "notes.txt").c_str(), kNobody, kNobody), 0);
      fs::create_hard_link(scene / "notes.txt", planted);
      break;
  }
  std::set<std::string> before = Listing(scene.Path());
  // A backup name of the runner's own file is what a run killed after
  // placing both units leaves, whatever other names the earlier ixsat.pas
  // had: recovery removes that name, and the file keeps its other one.
  const bool runners_backup = row.kind == Planted::RunnersHardLink &&
                              std::string(row.unit) == "ixsat" && std::string(row.stage) == "bak";
  if (runners_backup) before.erase(hidden);
  // The units are nobody's: replaced by a rename, they are new files.
  const ino_t earlier_inodes[] = {StatOf(scene / "ixsat.pas").st_ino,
                                  StatOf(scene / "elsat.pas").st_ino};

  const ProcessResult result = testing::RunProcess(testing::AsOrdinaryUser(
      {KELDO_CONVERT_BINARY, "--high", "--quiet", "-C", scene.Path().string()}));

  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadBytes(scene / "ixsat.pas"), reference.ixsat);
  EXPECT_EQ(ReadBytes(scene / "elsat.pas"), reference.elsat);
  for (int i = 0; i < 2; ++i) {
    const char* unit = i == 0 ? "ixsat.pas" : "elsat.pas";
    const struct stat status = StatOf(scene / unit);
    EXPECT_EQ(status.st_uid, kNobody) << unit;
    EXPECT_TRUE(S_ISREG(status.st_mode)) << unit;
    EXPECT_NE(status.st_ino, earlier_inodes[i]) << unit << " was written in place";
  }
  EXPECT_EQ(Listing(scene.Path()), before);
  EXPECT_EQ(ReadBytes(companion_name), "planted too");
  if (row.kind == Planted::OthersFile) {
    EXPECT_EQ(ReadBytes(planted), "planted");
  } else if (row.kind == Planted::Link) {
    EXPECT_TRUE(fs::is_symlink(planted));
  } else if (runners_backup) {
    EXPECT_EQ(ReadBytes(scene / "notes.txt"), "the runner's notes");
    EXPECT_EQ(fs::hard_link_count(scene / "notes.txt"), 1U);
  } else if (row.kind == Planted::RunnersHardLink) {
    EXPECT_EQ(ReadBytes(planted), "the runner's notes");
    EXPECT_EQ(fs::hard_link_count(planted), 2U);
  }
  // A later run is not stopped by them either.
  const ProcessResult again = testing::RunProcess(testing::AsOrdinaryUser(
      {KELDO_CONVERT_BINARY, "--high", "--quiet", "-C", scene.Path().string()}));
  EXPECT_EQ(again.exit_code, 0) << again.err;
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedName, ::testing::ValuesIn(PlantedCases()),
                         testing::RowName<PlantedCase>);

// ---------------------------------------------------------------------------
// Row 5: a lock that anyone who may read the directory can hold. The run
// says which directory it waits for and who holds it, gives up after the
// limit with a clear failure, and keeps the earlier units.

struct HeldLock {
  explicit HeldLock(const fs::path& directory)
      : fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
  }
  ~HeldLock() { ::close(fd); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  int fd;
};

struct LockCase {
  const char* name;
  std::vector<std::string> options;
  std::string expected_stderr;  // "{DIR}" and "{PID}" stand for the directory and holder
};

void PrintTo(const LockCase& row, std::ostream* out) { *out << row.name; }

std::string Filled(std::string text, const std::string& dir) {
  const auto replace = [&](const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
      text.replace(at, key.size(), value);
    }
  };
  replace("{DIR}", dir);
  replace("{PID}", std::to_string(::getpid()));
  return text;
}

class HeldDirectoryLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(HeldDirectoryLock, GivesUpAfterTheLimitKeepingTheEarlierUnits) {
  const LockCase& row = GetParam();
  Scene scene;
  const std::set<std::string> before = Listing(scene.Path());
  const HeldLock held(scene.Path());
  std::vector<std::string> convert = {KELDO_CONVERT_BINARY, "--high", "-C", scene.Path().string()};
  convert.insert(convert.end(), row.options.begin(), row.options.end());
  // A reader's lock: the run goes as nobody where it can, the lock is root's.
  const ProcessResult result = testing::RunProcess(testing::AsOrdinaryUser(convert));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, Filled(row.expected_stderr, scene.Path().string()));
  EXPECT_EQ(ReadBytes(scene / "ixsat.pas"), kOldIxsat);
  EXPECT_EQ(ReadBytes(scene / "elsat.pas"), kOldElsat);
  EXPECT_EQ(Listing(scene.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, HeldDirectoryLock,
    ::testing::Values(
        LockCase{"OneSecond",
                 {"--wait", "1"},
                 "tavrune-convert: waiting for another conversion in {DIR} (process {PID})\n"
                 "tavrune-convert: ixsat.pas: Another conversion (process {PID}) held the lock "
                 "for 1 s.\n"},
        LockCase{"NoWait",
                 {"--wait=0"},
                 "tavrune-convert: ixsat.pas: Another conversion (process {PID}) holds the "
                 "lock.\n"},
        LockCase{"VerifyNoWait",
                 {"--verify", "--wait", "0"},
                 "tavrune-convert: Another conversion (process {PID}) holds the lock.\n"}),
    testing::RowName<LockCase>);

// A lock whose taker has ended while a child of it keeps the descriptor
// (so /proc/locks still gives the taker's id): no process that is gone is
// named as the holder.
TEST(HeldDirectoryLockOfAnEndedProcess, NamesNoHolder) {
  Scene scene;
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t taker = ::fork();
  if (taker == 0) {
    const int fd = ::open(scene.Path().c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    if (::fork() == 0) {
      ::close(release[1]);
      char byte = 'x';
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      const ssize_t ended = ::read(release[0], &byte, 1);  // until the test ends
      ::_exit(ended < 0 ? 1 : 0);
      ::_exit(0);
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(taker, &status, 0), taker);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  const ProcessResult result = testing::RunProcess(
      {KELDO_CONVERT_BINARY, "--high", "--wait=0", "-C", scene.Path().string()});
  ::close(release[1]);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "tavrune-convert: ixsat.pas: Another conversion holds the lock.\n");
}

// ---------------------------------------------------------------------------
// Row 6: two runs whose units link into each other's directory take the
// two locks in one order, so both finish. The first is held by strace at
// its second lock while the second starts.

TEST(CrossLinkedDirectories, TwoRunsBothFinish) {
  TempDir root;
  const fs::path a = root / "a";
  const fs::path b = root / "b";
  for (const fs::path& dir : {a, b}) {
    fs::create_directory(dir);
    testing::WriteDataSet(dir, PrecisionModel::Low, 1);
    WriteBytes(dir / "ixsat.pas", kOldIxsat);
  }
  WriteBytes(b / "elsat-of-a.pas", kOldElsat);
  WriteBytes(a / "elsat-of-b.pas", kOldElsat);
  fs::create_symlink("../b/elsat-of-a.pas", a / "elsat.pas");
  fs::create_symlink("../a/elsat-of-b.pas", b / "elsat.pas");

  auto first = std::async(std::launch::async, [&] {
    return testing::RunProcess(Strace("inject=flock:delay_enter=1000000:when=2")(
        {"timeout", "60", KELDO_CONVERT_BINARY, "--quiet", "-C", a.string()}));
  });
  // The first run holds one lock once /proc/locks shows one on a or b.
  const auto inode_text = [](const fs::path& dir) {
    std::string text = ":";  // appended: ":" + std::string trips g++ 12's -Wrestrict
    text += std::to_string(StatOf(dir).st_ino);
    text += ' ';
    return text;
  };
  bool first_holds_one = false;
  for (int attempt = 0; attempt < 2000 && !first_holds_one; ++attempt) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("FLOCK") != std::string::npos &&
          (line.find(inode_text(a)) != std::string::npos ||
           line.find(inode_text(b)) != std::string::npos)) {
        first_holds_one = true;
      }
    }
    if (!first_holds_one) ::usleep(5000);
  }
  ASSERT_TRUE(first_holds_one);
  const ProcessResult second =
      testing::RunProcess({"timeout", "60", KELDO_CONVERT_BINARY, "--quiet", "-C", b.string()});
  const ProcessResult first_result = first.get();
  EXPECT_EQ(first_result.exit_code, 0) << first_result.err;
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_NE(ReadBytes(b / "elsat-of-a.pas"), kOldElsat);
  EXPECT_NE(ReadBytes(a / "elsat-of-b.pas"), kOldElsat);
}

// ---------------------------------------------------------------------------
// Row 8: a signal that arrives while the temporary is created (at the
// openat that makes it) leaves no hidden name.

TEST(SignalAtTheCreate, LeavesNoHiddenName) {
  Scene scene;
  const std::set<std::string> before = Listing(scene.Path());
  const std::vector<std::string> convert = {KELDO_CONVERT_BINARY, "--high", "--quiet", "-C",
                                            scene.Path().string()};
  // Which openat creates the first temporary: count them in a clean run.
  TempDir trace_dir;
  const fs::path trace = trace_dir / "trace";
  const ProcessResult traced =
      testing::RunProcess(StraceWith({"-e", "trace=openat", "-o", trace.string()})(convert));
  ASSERT_EQ(traced.exit_code, 0) << traced.err;
  std::ifstream lines(trace);
  int number = 0;
  int create = 0;
  for (std::string line; std::getline(lines, line) && create == 0;) {
    if (line.find("openat(") == std::string::npos) continue;
    ++number;
    if (line.find("O_EXCL") != std::string::npos) create = number;
  }
  ASSERT_GT(create, 0);
  // Put the earlier units back: the traced run replaced them.
  WriteBytes(scene / "ixsat.pas", kOldIxsat);
  WriteBytes(scene / "elsat.pas", kOldElsat);

  for (const char* signal_name : {"SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT"}) {
    SCOPED_TRACE(signal_name);
    const ProcessResult result =
        testing::RunProcess(Strace("inject=openat:signal=" + std::string(signal_name) +
                                   ":when=" + std::to_string(create))(convert));
    EXPECT_GT(result.exit_code, 128) << result.err;
    EXPECT_EQ(Listing(scene.Path()), before) << "a hidden name was left";
    EXPECT_EQ(ReadBytes(scene / "ixsat.pas"), kOldIxsat);
    EXPECT_EQ(ReadBytes(scene / "elsat.pas"), kOldElsat);
  }
}

}  // namespace
}  // namespace keldo
