// A failed run stops at the failing step with the message the user knows,
// names where it happened, sets no status text past that step, closes every
// file it opened and leaves the earlier units exactly as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/run/conversion_run.hpp"
#include "run_fixture.hpp"
#include "support/fault_injecting_file_system.hpp"

namespace keldo {
namespace {

using testing::ElementRecordBytes;
using testing::FaultInjectingFileSystem;
using testing::FaultKind;
using testing::FileOperation;
using testing::HeaderRecordBytes;
using testing::SampleElement;
using testing::SampleHeader;
using testing::WriteBytes;

// The tables below spell out paths under lowprec and expect mars 1997 as the first file of the
// run, so they hold for this model alone.
constexpr PrecisionModel kModel = PrecisionModel::Low;

// The earlier units are short marker texts that no conversion writes, so a comparison of bytes
// tells a unit that was kept from one that was replaced.
class RunFailureTest : public testing::RunTest {
 protected:
  // The first table test also calls this by hand before each case, so it has to work over a root
  // that an earlier case has already used and damaged.
  void SetUp() override {
    WriteSet(kModel, 2);
    WriteBytes(dir_ / "ixsat.pas", "old ixsat\r\n");
    WriteBytes(dir_ / "elsat.pas", "old elsat\r\n");
  }

  // Every entry of the root but the input directory, with its contents.
  std::map<std::string, std::string> Snapshot() const {
    // Hidden names count as entries too, so a temporary or backup file left behind shows up as an
    // extra key and breaks the comparison.
    std::map<std::string, std::string> entries;
    for (const std::string& name : RootEntries()) {
      if (name == InputDirectory(kModel)) continue;
      // A directory has no bytes to read, so a fixed marker stands for it. The case that puts a
      // directory in the place of ixsat.pas depends on this.
      entries[name] = std::filesystem::is_directory(dir_ / name) ? "<directory>" : Unit(name);
    }
    return entries;
  }

  // Runs, expecting a failure; returns it.
  std::optional<Exception> RunExpectingFailure(FileSystem& files) {
    // Success is not reported as a test failure here: it comes back as nullopt and the caller
    // judges it, because the last test accepts both outcomes. An exception of another type passes
    // through and fails the test.
    try {
      Run(kModel, files);
    } catch (const Exception& failure) {
      return failure;
    }
    return std::nullopt;
  }
  std::optional<Exception> RunExpectingFailure() { return RunExpectingFailure(*files_); }

  // The number of the `occurrence`-th call (from 1) of `operation` on a
  // path containing `path_part`, in a run over a copy of the root as it is
  // at the first call within a test.
  int CallNumber(FileOperation operation, const std::string& path_part, int occurrence = 1) {
    // The clean run is made once per test and its calls are kept, so later changes to the root do
    // not alter the numbers. A test that needs another starting state must arrange it before its
    // first call of this method. The numbers fit a faulted run because it makes the same calls up
    // to the fault.
    if (clean_calls_.empty()) {
      testing::TempDir scratch;
      // Into a new directory: the Windows C++ library copies no directory
      // over an existing one.
      const std::filesystem::path root = scratch / "root";
      // The clean run replaces the units it finds, so it works on a copy and the earlier units in
      // the root stay as they are.
      std::filesystem::copy(dir_.Path(), root, std::filesystem::copy_options::recursive);
      const std::unique_ptr<FileSystem> scratch_files = MakeFileSystem(root);
      FaultInjectingFileSystem counting(*scratch_files);
      // The empty status operations keep the texts of this run out of what the tests later check
      // in statuses_.
      ConversionRun(kModel, {}, counting);
      clean_calls_ = counting.Calls();
    }
    // The count falls only when both the operation and the path match. For Rename, "elsat.pas" and
    // 2, the first match lowers it to 1 and the second to 0, which returns that call. An empty
    // path part matches any path.
    for (const testing::FileCall& call : clean_calls_) {
      if (call.operation == operation && call.path.find(path_part) != std::string::npos &&
          --occurrence == 0) {
        return call.number;
      }
    }
    // A fatal assertion needs a function that returns void, so the failure is recorded and the
    // method goes on to return a number.
    ADD_FAILURE() << "no such call";
    return 0;
  }

  // GoogleTest builds a new fixture object for each test, so calls recorded for one test never
  // serve another.
  std::vector<testing::FileCall> clean_calls_;
};

// One kind of damage to the files themselves and what the run must report for it. Message and
// location are compared in full, not by a part.
struct FailureCase {
  std::string name;
  std::function<void(const std::filesystem::path& root)> arrange;
  std::string message;
  std::string location;
  std::string last_status;  // empty: no status text at all
};

TEST_F(RunFailureTest, EachFailureStopsTheRunAndKeepsTheEarlierUnits) {
  // Builds an arrange step that rewrites one input file with a single bad coefficient. Records
  // count from 1 and fields from 0, while the reported location counts from 1: bad_field(1, 0,
  // ...) is expected at record 1, cmx[1], and bad_field(2, 12, ...) at record 2, cmy[3].
  auto bad_field = [](int record, std::size_t field, const std::string& text) {
    // The captures are copies because the returned function runs long after the arguments of
    // bad_field are gone.
    return [=](const std::filesystem::path& root) {
      // The last argument matches the two element records that follow, so the bad field is the one
      // thing wrong with the file.
      std::string bytes = HeaderRecordBytes(SampleHeader(3, 8, 2004, 2));
      for (int n = 1; n <= 2; ++n) {
        testing::ElementFields fields = SampleElement(n, 2004);
        if (n == record) fields.coefficients[field] = text;
        bytes += ElementRecordBytes(fields);
      }
      WriteBytes(root / "lowprec/saturne.2004", bytes);
    };
  };
  // The first three cases concern the units and expect no status text, since the run must refuse
  // them before it turns to an input file. The others fail at an input file, whose status text
  // must be the last one set.
  const std::vector<FailureCase> cases = {
      {"read-only ixsat.pas", [](const auto& root) { testing::MarkReadOnly(root / "ixsat.pas"); },
       "File access denied", "ixsat.pas", ""},
      {"read-only elsat.pas", [](const auto& root) { testing::MarkReadOnly(root / "elsat.pas"); },
       "File access denied", "elsat.pas", ""},
      {"ixsat.pas is a directory",
       [](const auto& root) {
         // The file has to go first, since a directory cannot be created under a name that a file
         // holds.
         std::filesystem::remove(root / "ixsat.pas");
         std::filesystem::create_directory(root / "ixsat.pas");
       },
       "File access denied", "ixsat.pas", ""},
      {"missing file",
       [](const auto& root) { std::filesystem::remove(root / "lowprec/jupiter.2003"); },
       "File not found", "lowprec/jupiter.2003", "Processing file: jupiter 2003"},
      {"missing input directory",
       [](const auto& root) { std::filesystem::remove_all(root / "lowprec"); }, "Invalid filename",
       "lowprec/mars.1997", "Processing file: mars 1997"},
      {"bad header word",
       [](const auto& root) {
         testing::HeaderFields header = SampleHeader(3, 8, 2004, 1);
         // The middle character is the letter O, not a zero. Index 0 here is reported as idn[1].
         header.idn[0] = "3O1";
         WriteBytes(root / "lowprec/saturne.2004",
                    HeaderRecordBytes(header) + ElementRecordBytes(SampleElement(1, 2004)));
       },
       "'3O1' is not a valid integer value", "lowprec/saturne.2004: header, idn[1]",
       "Processing file: saturne 2004"},
      {"bad coefficient", bad_field(2, 12, " 0.1234x67890E+01"),
       "' 0.1234x67890E+01' is not a valid floating point value",
       "lowprec/saturne.2004: record 2, cmy[3]", "Processing file: saturne 2004"},
      {"coefficient overflow", bad_field(1, 0, "          1.E+39 "), "Floating point overflow",
       "lowprec/saturne.2004: record 1, cmx[1]", "Processing file: saturne 2004"},
      {"header-only file",
       [](const auto& root) {
         // The file ends right after its header, so reading record 1 meets the real end of the
         // file. A short read injected into a file of full size gives another message, as the
         // second table shows.
         WriteBytes(root / "lowprec/uranus.2020", HeaderRecordBytes(SampleHeader(4, 5, 2020, 1)));
       },
       "Read beyond end of file", "lowprec/uranus.2020: record 1", "Processing file: uranus 2020"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewrites the data set and both units, so that damage from the case before, such as the
    // removed input directory, does not reach this one.
    SetUp();
    statuses_.clear();
    c.arrange(dir_.Path());
    // Taken after the damage is arranged, because the state the run meets is the one it must
    // leave, even where ixsat.pas is a directory.
    const auto before = Snapshot();
    const std::optional<Exception> failure = RunExpectingFailure();
    // Fatal, because the lines below read the exception and there is none to read if the run
    // succeeded.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Message(), c.message);
    EXPECT_EQ(failure->Location(), c.location);
    if (c.last_status.empty()) {
      EXPECT_TRUE(statuses_.empty());
    } else {
      ASSERT_FALSE(statuses_.empty());
      EXPECT_EQ(statuses_.back(), c.last_status);
    }
    EXPECT_EQ(Snapshot(), before);
    // Restore what the case changed for the next one. Windows removes no
    // file marked read-only.
    for (const char* unit : {"ixsat.pas", "elsat.pas"}) {
      if (std::filesystem::is_regular_file(dir_ / unit)) {
        std::filesystem::permissions(dir_ / unit, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
      }
      // Removes a file and a directory alike, so the next SetUp can write both units as files
      // again.
      std::filesystem::remove_all(dir_ / unit);
    }
  }
}

// A fault is placed by description, not by number: CallNumber looks up the matching call in a
// clean run, so the table survives changes in how many calls come before it.
struct InjectedCase {
  std::string name;
  FileOperation operation;
  std::string path_part;
  int occurrence;
  FaultKind kind;
  std::string message;
  std::string location;
};

// The files themselves are not damaged here, so there is no SetUp between cases. Each case relies
// on the one before having left the root unchanged, which is also what keeps the recorded call
// numbers valid.
TEST_F(RunFailureTest, InjectedFileFailuresKeepTheEarlierUnits) {
  // Occurrences pick the step. Of the reads of jupiter.2001, the second is expected at record 1
  // and the third at record 2, so the first is the header. Of the renames for a unit, the first
  // makes its temporary ready and the second puts it in place. When the second rename for
  // elsat.pas fails, the new ixsat.pas already stands and has to be undone.
  const std::vector<InjectedCase> cases = {
      {"no room for a temporary", FileOperation::Create, "ixsat.pas", 1, FaultKind::DiskFull,
       "I/O error 112", "ixsat.pas"},
      {"input access refused", FileOperation::Open, "mars.1998", 1, FaultKind::AccessDenied,
       "File access denied", "lowprec/mars.1998"},
      {"read error", FileOperation::Read, "jupiter.2001", 3, FaultKind::ReadError, "I/O error 1117",
       "lowprec/jupiter.2001: record 2"},
      {"file shrinks while read", FileOperation::Read, "jupiter.2001", 2, FaultKind::ShortRead,
       "lowprec/jupiter.2001: the file changed while it was read",
       "lowprec/jupiter.2001: record 1"},
      {"size query fails", FileOperation::Size, "mars.2000", 1, FaultKind::ReadError,
       "I/O error 1117", "lowprec/mars.2000"},
      {"input close fails", FileOperation::Close, "uranus.2020", 1, FaultKind::FailingClose,
       "I/O error 1117", "lowprec/uranus.2020"},
      {"disk full writing elsat", FileOperation::Write, "elsat", 50, FaultKind::DiskFull,
       "I/O error 112", "elsat.pas"},
      {"disk full closing ixsat", FileOperation::Close, "ixsat", 1, FaultKind::DiskFull,
       "I/O error 112", "ixsat.pas"},
      {"unit close fails after release", FileOperation::Close, "elsat", 1, FaultKind::FailingClose,
       "I/O error 1117", "elsat.pas"},
      {"backup refused", FileOperation::Backup, "ixsat.pas", 1, FaultKind::AccessDenied,
       "File access denied", "ixsat.pas"},
      {"ixsat temporary not made ready", FileOperation::Rename, "ixsat.pas", 1,
       FaultKind::AccessDenied, "File access denied", "ixsat.pas"},
      {"elsat temporary not made ready", FileOperation::Rename, "elsat.pas", 1,
       FaultKind::AccessDenied, "File access denied", "elsat.pas"},
      {"ixsat not put in place", FileOperation::Rename, "ixsat.pas", 2, FaultKind::AccessDenied,
       "File access denied", "ixsat.pas"},
      {"elsat not put in place, ixsat put back", FileOperation::Rename, "elsat.pas", 2,
       FaultKind::AccessDenied, "File access denied", "elsat.pas"},
      {"unit links not resolved", FileOperation::Resolve, "elsat.pas", 1, FaultKind::AccessDenied,
       "File access denied", "elsat.pas"},
      {"directory lock refused", FileOperation::Lock, "", 1, FaultKind::ReadError, "I/O error 1117",
       "ixsat.pas"},
      {"directory unreadable for recovery", FileOperation::List, "", 1, FaultKind::AccessDenied,
       "File access denied", "ixsat.pas"},
      {"ixsat.pas marked read-only while the run lasts", FileOperation::Check, "ixsat.pas", 2,
       FaultKind::AccessDenied, "File access denied", "ixsat.pas"},
      {"elsat.pas marked read-only while the run lasts", FileOperation::Check, "elsat.pas", 2,
       FaultKind::AccessDenied, "File access denied", "elsat.pas"},
  };
  for (const InjectedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int number = CallNumber(c.operation, c.path_part, c.occurrence);
    statuses_.clear();
    const auto before = Snapshot();
    FaultInjectingFileSystem faulty(*files_);
    faulty.FailCall(number, c.kind);
    const std::optional<Exception> failure = RunExpectingFailure(faulty);
    ASSERT_TRUE(failure.has_value());
    // Shows that the run reached the chosen call, so the failure is not taken for the injected one
    // when it came from elsewhere.
    EXPECT_TRUE(faulty.Fired());
    EXPECT_EQ(failure->Message(), c.message);
    EXPECT_EQ(failure->Location(), c.location);
    EXPECT_TRUE(faulty.OpenFiles().empty());
    EXPECT_EQ(Snapshot(), before);
    // The units are claimed before the first file's turn; every later
    // failure leaves the status of the file at which the run stopped.
    if (number < CallNumber(FileOperation::Open, "")) {
      EXPECT_TRUE(statuses_.empty());
    } else {
      // A fault on the first Open itself belongs here, as its number is not below its own: the
      // status text is set before the file is opened.
      ASSERT_FALSE(statuses_.empty());
      // Only the start is compared, because the table does not say which file was being processed.
      EXPECT_TRUE(statuses_.back().starts_with("Processing file: ")) << statuses_.back();
    }
  }
}

TEST_F(RunFailureTest, FailedReplacementWithoutEarlierUnitsLeavesNone) {
  std::filesystem::remove(dir_ / "ixsat.pas");
  std::filesystem::remove(dir_ / "elsat.pas");
  // The units must be gone before this lookup, because its clean run copies the root as it stands
  // and the number has to belong to a run without earlier units.
  const int number = CallNumber(FileOperation::Rename, "elsat.pas", 2);
  FaultInjectingFileSystem faulty(*files_);
  faulty.FailCall(number, FaultKind::DiskFull);
  const std::optional<Exception> failure = RunExpectingFailure(faulty);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->Message(), "I/O error 112");
  // With no earlier unit to put back, undoing means that the ixsat.pas already in place is taken
  // away again, and no temporary may remain either.
  EXPECT_EQ(RootEntries(), std::vector<std::string>{"lowprec"});
}

TEST_F(RunFailureTest, BackupThatCannotBeRemovedLeavesTheRunComplete) {
  // Removing the backup comes after both units are in place, so its failure must not turn a
  // finished conversion into a failed one. The run is called directly, and an exception would fail
  // the test.
  const int number = CallNumber(FileOperation::Remove, ".bak");
  FaultInjectingFileSystem faulty(*files_);
  faulty.FailCall(number, FaultKind::AccessDenied);
  Run(kModel, faulty);
  EXPECT_TRUE(faulty.Fired());
  EXPECT_EQ(statuses_.back(), "Processing Complete...");
  // The earlier texts do not end this way, so this also shows that the units are the new ones.
  EXPECT_TRUE(Unit("ixsat.pas").ends_with("end.\r\n"));
  EXPECT_TRUE(Unit("elsat.pas").ends_with("end.\r\n"));
  // The backup is a second name of the earlier ixsat.pas, nothing more.
  const std::vector<std::string> entries = RootEntries();
  // The four are the backup, elsat.pas, ixsat.pas and lowprec. The leading dot puts the backup
  // first, and the check is fatal because entries[0] is read next.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].starts_with(".ixsat.pas.") && entries[0].ends_with(".bak"));
  EXPECT_EQ(Unit(entries[0]), "old ixsat\r\n");
}

// Any call of the layer failing, in any way: the run either completes with
// whole units or fails leaving everything as it was, and always closes
// every file it opened.
TEST_F(RunFailureTest, NoInjectedFaultLeavesAFileOpenOrAUnitHalfReplaced) {
  // The operation is kept beside the number because the loop below needs it to leave out kinds of
  // fault that do not apply to that call.
  std::vector<std::pair<int, FileOperation>> numbers;
  for (FileOperation operation :
       {FileOperation::Resolve, FileOperation::Lock, FileOperation::List, FileOperation::Check,
        FileOperation::Create, FileOperation::Open, FileOperation::Read, FileOperation::Size,
        FileOperation::Write, FileOperation::Close, FileOperation::Backup, FileOperation::Rename,
        FileOperation::Remove, FileOperation::Sync}) {
    numbers.emplace_back(CallNumber(operation, ""), operation);
  }
  // The first rename is already in the list. Each unit is renamed to its ready name and then into
  // place, so later renames fail with more of the replacement already done.
  for (const int occurrence : {2, 3, 4}) {
    numbers.emplace_back(CallNumber(FileOperation::Rename, "", occurrence), FileOperation::Rename);
  }
  // The first Close of the run cannot stand for both units, so the close of each is looked up by
  // name.
  numbers.emplace_back(CallNumber(FileOperation::Close, "ixsat"), FileOperation::Close);
  numbers.emplace_back(CallNumber(FileOperation::Close, "elsat"), FileOperation::Close);
  for (const auto& [number, operation] : numbers) {
    for (FaultKind kind : testing::kAllFaultKinds) {
      // These two kinds change nothing on other calls.
      if ((kind == FaultKind::ShortRead && operation != FileOperation::Read) ||
          (kind == FaultKind::FailingClose && operation != FileOperation::Close)) {
        continue;
      }
      SCOPED_TRACE(std::to_string(number) + " " + testing::FaultKindName(kind));
      // An earlier round may have succeeded and replaced the units, so they are put back before
      // the snapshot is taken.
      WriteBytes(dir_ / "ixsat.pas", "old ixsat\r\n");
      WriteBytes(dir_ / "elsat.pas", "old elsat\r\n");
      statuses_.clear();
      const auto before = Snapshot();
      FaultInjectingFileSystem faulty(*files_);
      faulty.FailCall(number, kind);
      const std::optional<Exception> failure = RunExpectingFailure(faulty);
      EXPECT_TRUE(faulty.OpenFiles().empty());
      if (failure) {
        EXPECT_EQ(Snapshot(), before);
      } else {
        EXPECT_EQ(statuses_.back(), "Processing Complete...");
        // A unit cut short would lack this closing text, so the ending stands for a unit written
        // to its end.
        EXPECT_TRUE(Unit("ixsat.pas").ends_with(")\r\n);\r\nimplementation\r\nend.\r\n"));
        EXPECT_TRUE(Unit("elsat.pas").ends_with("\r\nimplementation\r\nend.\r\n"));
        // Only a failed backup removal may leave something behind.
        for (const std::string& name : RootEntries()) {
          // Left in place, the backup would enter the next round's snapshot, and that run's
          // recovery could remove it, which would look like a change made by a failed run.
          if (name.ends_with(".bak")) std::filesystem::remove(dir_ / name);
        }
        EXPECT_EQ(RootEntries(), (std::vector<std::string>{"elsat.pas", "ixsat.pas", "lowprec"}));
      }
    }
  }
}

}  // namespace
}  // namespace keldo
