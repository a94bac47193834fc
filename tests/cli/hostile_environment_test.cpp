// tavrune-convert in hostile process environments: closed standard
// descriptors, inputs that are no files, signals, limits, other runs, other
// owners, links and directories that refuse new files.
//
// Each row arranges a directory with a data set and units from an earlier
// run, runs the companion the way the row says (through sh for descriptors
// and limits, strace for faults and signals at a chosen system call, setpriv
// for an ordinary user when the tests run as root), and checks the exit
// status, the exact standard error, the units (the earlier ones byte for
// byte, or both new and complete) and that no file was left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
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
using testing::Listing;
using testing::NoArrangement;
using testing::Plain;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::SceneRow;
using testing::Shell;
using testing::Strace;
using testing::Units;
using testing::Wrap;
using testing::WriteBytes;

constexpr PrecisionModel kModel = PrecisionModel::High;
constexpr int kRecordsPerFile = 3;
using testing::kNobody;
using testing::kOldElsat;
using testing::kOldIxsat;

// The units a clean run writes for the data set, converted once.
const testing::UnitTexts& Reference() {
  static const testing::UnitTexts units = testing::CleanRunUnits(kModel, kRecordsPerFile);
  return units;
}

// A directory with the data set and earlier units, readable by all.
class Scene : public testing::EarlierUnitsScene {
 public:
  Scene() : EarlierUnitsScene(kModel, kRecordsPerFile) {}
};

// The scene and everything in it nobody's.
void GiveToNobody(const EarlierUnitsScene& scene) {
  ASSERT_TRUE(testing::GiveToNobody(scene.Path()));
}

Wrap KillAt(const std::string& signal) {
  // The 60th openat comes while the coefficient files are being read.
  return Strace("inject=openat:signal=" + signal + ":when=60");
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

const std::vector<SceneRow>& Cases() {
  static const std::vector<SceneRow> cases = {
      {"StdoutAndStderrClosed", NoArrangement, Shell("true", ">&- 2>&-"), {}, 0, "", Units::New},
      {"AllStandardDescriptorsClosed",
       NoArrangement,
       Shell("true", "<&- >&- 2>&-"),
       {},
       0,
       "",
       Units::New},
      // Standard input open: the summary must not reach the data directory.
      {"OnlyStdoutClosed",
       NoArrangement,
       Shell("true", ">&-"),
       {"--check", "--quiet"},
       0,
       "",
       Units::Earlier},
      {"CoefficientFileIsAFifoWithAWriter",
       [](const EarlierUnitsScene& scene) {
         const fs::path fifo = scene / "higprec/jupiter.2003";
         fs::remove(fifo);
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
       },
       Plain,
       {"--quiet"},
       1,
       Failure("higprec/jupiter.2003: I/O error 1."),
       Units::Earlier},
      {"CoefficientFileIsADevice",
       [](const EarlierUnitsScene& scene) {
         fs::remove(scene / "higprec/mars.1996");
         fs::create_symlink("/dev/zero", scene / "higprec/mars.1996");
       },
       Plain,
       {"--quiet"},
       1,
       Failure("higprec/mars.1996: I/O error 1."),
       Units::Earlier},
      {"InterruptedBySigint",
       NoArrangement,
       KillAt("SIGINT"),
       {"--quiet"},
       128 + SIGINT,
       "",
       Units::Earlier,
       false,
       true},
      {"TerminatedBySigterm",
       NoArrangement,
       KillAt("SIGTERM"),
       {"--quiet"},
       128 + SIGTERM,
       "",
       Units::Earlier,
       false,
       true},
      {"HungUpBySighup",
       NoArrangement,
       KillAt("SIGHUP"),
       {"--quiet"},
       128 + SIGHUP,
       "",
       Units::Earlier,
       false,
       true},
      {"QuitBySigquit",
       NoArrangement,
       KillAt("SIGQUIT"),
       {"--quiet"},
       128 + SIGQUIT,
       "",
       Units::Earlier,
       false,
       true},
      // A signal while the pair is being placed waits until both units
      // are: the run then ends by it, and the pair on disk is its own. The
      // renames: both temporaries made ready (1, 2), then ixsat.pas (3)
      // and elsat.pas (4) put in place; the signal comes as each is made.
      {"SigtermAtTheBackup",
       NoArrangement,
       Strace("inject=linkat:signal=SIGTERM:when=1"),
       {"--quiet"},
       128 + SIGTERM,
       "",
       Units::New,
       false,
       true},
      {"SigtermAtThePlacingOfIxsat",
       NoArrangement,
       Strace("inject=renameat:signal=SIGTERM:when=3"),
       {"--quiet"},
       128 + SIGTERM,
       "",
       Units::New,
       false,
       true},
      {"SigintAtThePlacingOfIxsat",
       NoArrangement,
       Strace("inject=renameat:signal=SIGINT:when=3"),
       {"--quiet"},
       128 + SIGINT,
       "",
       Units::New,
       false,
       true},
      {"SighupAtThePlacingOfElsat",
       NoArrangement,
       Strace("inject=renameat:signal=SIGHUP:when=4"),
       {"--quiet"},
       128 + SIGHUP,
       "",
       Units::New,
       false,
       true},
      {"SigquitAtTheSecondReadyName",
       NoArrangement,
       Strace("inject=renameat:signal=SIGQUIT:when=2"),
       {"--quiet"},
       128 + SIGQUIT,
       "",
       Units::New,
       false,
       true},
      // 100 blocks of 512 bytes: more than ixsat.pas, less than elsat.pas.
      {"FileSizeLimit",
       NoArrangement,
       Shell("ulimit -f 100"),
       {"--quiet"},
       1,
       Failure("elsat.pas: I/O error 112."),
       Units::Earlier},
      {"ElsatOwnedByAnotherUser",
       [](const EarlierUnitsScene& scene) {
         GiveToNobody(scene);
         ASSERT_EQ(::chown((scene / "elsat.pas").c_str(), 0, 0), 0);
       },
       Plain,
       {},
       1,
       Failure("elsat.pas: File access denied."),
       Units::Earlier,
       true},
      {"IxsatOwnedByAnotherUser",
       [](const EarlierUnitsScene& scene) {
         GiveToNobody(scene);
         ASSERT_EQ(::chown((scene / "ixsat.pas").c_str(), 0, 0), 0);
       },
       Plain,
       {},
       1,
       Failure("ixsat.pas: File access denied."),
       Units::Earlier,
       true},
      {"EarlierUnitsWithMode0640",
       [](const EarlierUnitsScene& scene) {
         fs::permissions(scene / "ixsat.pas", fs::perms(0640));
         fs::permissions(scene / "elsat.pas", fs::perms(0640));
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       false,
       false,
       [](const EarlierUnitsScene& scene) {
         EXPECT_EQ(ModeOf(scene / "ixsat.pas"), 0640U);
         EXPECT_EQ(ModeOf(scene / "elsat.pas"), 0640U);
       }},
      {"HardLinksRefused",
       NoArrangement,
       Strace("inject=link,linkat:error=EPERM"),
       {"--quiet"},
       0,
       "",
       Units::New,
       false,
       true},
      {"DirectoryTakesNoNewFiles",
       [](const EarlierUnitsScene& scene) {
         GiveToNobody(scene);
         ASSERT_EQ(::chown(scene.Path().c_str(), 0, 0), 0);
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       true,
       false,
       [](const EarlierUnitsScene& scene) {
         EXPECT_EQ(ModeOf(scene / "ixsat.pas"), 0644U);  // the same files, written over
       }},
      // Each unit written over is cut to its new length.
      {"DirectoryTakesNoNewFilesOverLongerUnits",
       [](const EarlierUnitsScene& scene) {
         WriteBytes(scene / "ixsat.pas", kOldIxsat + std::string(Reference().ixsat.size(), ' '));
         WriteBytes(scene / "elsat.pas", kOldElsat + std::string(Reference().elsat.size(), ' '));
         GiveToNobody(scene);
         ASSERT_EQ(::chown(scene.Path().c_str(), 0, 0), 0);
       },
       Plain,
       {"--quiet"},
       0,
       "",
       Units::New,
       true},
      {"LinkOfAnotherOwnerInASharedStickyDirectory",
       [](const EarlierUnitsScene& scene) {
         WriteBytes(scene / "target.pas", "left alone");
         fs::remove(scene / "ixsat.pas");
         fs::create_symlink("target.pas", scene / "ixsat.pas");
         ASSERT_EQ(::lchown((scene / "ixsat.pas").c_str(), kNobody, kNobody), 0);
         fs::permissions(scene.Path(), fs::perms(01777));
       },
       Plain,
       {"--quiet"},
       1,
       Failure("ixsat.pas: File access denied."),
       Units::Earlier,
       false,
       false,
       [](const EarlierUnitsScene& scene) {
         EXPECT_EQ(ReadBytes(scene / "target.pas"), "left alone");
       }},
  };
  return cases;
}

class HostileEnvironment : public ::testing::TestWithParam<SceneRow> {};

TEST_P(HostileEnvironment, EndsRightWithEverythingInPlace) {
  const SceneRow& row = GetParam();
  if (std::string(row.name).find("Another") != std::string::npos && !IsRoot()) {
    GTEST_SKIP() << "files of another owner need root to make";
  }
  testing::RunSceneRow(row, KELDO_CONVERT_BINARY, kModel, kRecordsPerFile, Reference());
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileEnvironment, ::testing::ValuesIn(Cases()),
                         testing::RowName<SceneRow>);

// ---------------------------------------------------------------------------
// A run killed (SIGKILL, as by power loss) at a step of the replacement
// leaves hidden names that the next run reads: it completes or undoes the
// replacement, so the pair comes from one run, and removes the rest. The
// next run here recovers and then fails at once (its data set is gone), so
// what it leaves is exactly what recovery made.

struct KillCase {
  const char* name;
  std::string injection;
  Units units_after_recovery;
};

void PrintTo(const KillCase& row, std::ostream* out) { *out << row.name; }

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, IsCompletedOrUndoneByTheNextRun) {
  if (!testing::HaveProgram("strace")) GTEST_SKIP() << "strace is not installed";
  const KillCase& row = GetParam();
  const testing::UnitTexts& reference = Reference();
  Scene scene;
  const std::set<std::string> before = Listing(scene.Path());
  const std::vector<std::string> convert = {KELDO_CONVERT_BINARY, "--high", "--quiet", "-C",
                                            scene.Path().string()};

  const ProcessResult killed = testing::RunProcess(Strace(row.injection)(convert));
  ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
  EXPECT_NE(Listing(scene.Path()), before) << "the kill came too late to leave anything";

  fs::rename(scene / "higprec", scene / "set-away");
  const ProcessResult next = testing::RunProcess(convert);
  fs::rename(scene / "set-away", scene / "higprec");
  EXPECT_EQ(next.exit_code, 1);
  EXPECT_EQ(next.err, Failure("higprec/mars.1995: Invalid filename."));

  EXPECT_EQ(Listing(scene.Path()), before);
  if (row.units_after_recovery == Units::Earlier) {
    EXPECT_EQ(ReadBytes(scene / "ixsat.pas"), kOldIxsat);
    EXPECT_EQ(ReadBytes(scene / "elsat.pas"), kOldElsat);
  } else {
    EXPECT_EQ(ReadBytes(scene / "ixsat.pas"), reference.ixsat);
    EXPECT_EQ(ReadBytes(scene / "elsat.pas"), reference.elsat);
  }
}

// The renames of a run: the two temporaries made ready, then ixsat.pas and
// elsat.pas put in place. A kill at a call's entry comes before it is made.
INSTANTIATE_TEST_SUITE_P(
    Steps, KilledRun,
    ::testing::Values(
        KillCase{"BeforeTheTemporariesAreOnDisk", "inject=fdatasync:signal=SIGKILL:when=1",
                 Units::Earlier},
        KillCase{"BeforeTheFirstReadyName", "inject=renameat:signal=SIGKILL:when=1",
                 Units::Earlier},
        KillCase{"BetweenTheReadyNames", "inject=renameat:signal=SIGKILL:when=2", Units::Earlier},
        KillCase{"AtTheBackup", "inject=linkat:signal=SIGKILL:when=1", Units::Earlier},
        KillCase{"BeforeIxsatIsPlaced", "inject=renameat:signal=SIGKILL:when=3", Units::Earlier},
        KillCase{"BetweenTheTwoUnits", "inject=renameat:signal=SIGKILL:when=4", Units::New},
        KillCase{"BeforeTheBackupIsRemoved", "inject=unlinkat:signal=SIGKILL:when=1", Units::New}),
    testing::RowName<KillCase>);

// ---------------------------------------------------------------------------
// Two runs in one directory: a conversion started while another run holds
// the directory waits for it, says so once, and the pair on disk is the
// conversion's, both units. The first run is held by strace at a call it
// makes while it holds the lock.

struct OverlapCase {
  const char* name;
  std::vector<std::string> first;  // the first run's options, besides -C DIR
  std::string hold;                // its strace injection
  int first_exit_code;
};

void PrintTo(const OverlapCase& row, std::ostream* out) { *out << row.name; }

// Whether another process holds the lock of `directory` now.
bool LockedByAnother(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // releases the lock if this process got it
  return locked;
}

class OverlappingRuns : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlappingRuns, TheSecondWaitsAndThePairComesFromOneRun) {
  if (!testing::HaveProgram("strace")) GTEST_SKIP() << "strace is not installed";
  const OverlapCase& row = GetParam();
  Scene scene;
  testing::WriteDataSet(scene.Path(), PrecisionModel::Low, 1);
  const std::string dir = scene.Path().string();

  std::vector<std::string> first_run = {KELDO_CONVERT_BINARY, "-C", dir};
  first_run.insert(first_run.end(), row.first.begin(), row.first.end());
  auto first = std::async(std::launch::async,
                          [&] { return testing::RunProcess(Strace(row.hold)(first_run)); });
  bool first_holds_lock = false;
  for (int attempt = 0; attempt < 2000 && !first_holds_lock; ++attempt) {
    first_holds_lock = LockedByAnother(scene.Path());
    if (!first_holds_lock) ::usleep(5000);
  }
  const ProcessResult second = testing::RunProcess({KELDO_CONVERT_BINARY, "--low", "-C", dir});
  const ProcessResult first_result = first.get();
  EXPECT_TRUE(first_holds_lock) << "the first run was never seen holding the directory";

  EXPECT_EQ(first_result.exit_code, row.first_exit_code) << first_result.err;
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // The directory waited for, and the process that holds it.
  EXPECT_TRUE(second.err.starts_with("tavrune-convert: waiting for another conversion in " + dir +
                                     " (process "))
      << second.err;
  // The pair is the Low run's, both of it.
  EXPECT_NE(ReadBytes(scene / "ixsat.pas").find("ixelem : array[1..4,1..24]"), std::string::npos);
  EXPECT_NE(ReadBytes(scene / "elsat.pas").find("elem : array[1..6456]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, OverlappingRuns,
    ::testing::Values(
        // Held at its first rename, with its temporaries written.
        OverlapCase{
            "Conversion", {"--high", "--quiet"}, "inject=renameat:delay_enter=3000000:when=1", 0},
        // Held at a coefficient file's open, half-way through its
        // comparison (the earlier units differ from what the data gives).
        OverlapCase{"Verify",
                    {"--verify", "--high", "--quiet"},
                    "inject=openat:delay_enter=3000000:when=60",
                    1}),
    testing::RowName<OverlapCase>);

// ---------------------------------------------------------------------------
// A unit that is a symbolic link stays one; the file it names is replaced.

TEST(LinkedUnits, StayLinksAndTheirTargetsGetTheNewUnits) {
  const testing::UnitTexts& reference = Reference();
  Scene scene;
  fs::create_directory(scene / "pascal");
  WriteBytes(scene / "pascal/ixsat.pas", kOldIxsat);
  fs::remove(scene / "ixsat.pas");
  fs::create_symlink("pascal/ixsat.pas", scene / "ixsat.pas");
  const std::set<std::string> before = Listing(scene.Path());
  const ProcessResult result =
      testing::RunProcess({KELDO_CONVERT_BINARY, "--high", "--quiet", "-C", scene.Path().string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(scene / "ixsat.pas"));
  EXPECT_EQ(ReadBytes(scene / "pascal/ixsat.pas"), reference.ixsat);
  EXPECT_EQ(ReadBytes(scene / "elsat.pas"), reference.elsat);
  EXPECT_EQ(Listing(scene.Path()), before);
}

}  // namespace
}  // namespace keldo
