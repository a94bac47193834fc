// tavrune-convert for data maintainers and build systems: units written
// elsewhere (-o), left untouched when current (--if-changed), compared
// without writing (--verify). The built binary runs as a child process.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "sample_data_set.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/ordinary_user.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Runs the built converter and hands back its exit code and both output streams. The tests here
// pass the data folder with -C or --directory, because this helper sets no working directory of
// its own.
ProcessResult Convert(const std::vector<std::string>& arguments) {
  return testing::RunProcess(testing::TargetProgram(KELDO_CONVERT_BINARY, arguments));
}

// What tells a file left alone from one written again: a new file moved over the old name has
// another inode, and a rewrite in place keeps the inode but moves the modification time. Comparing
// bytes would miss both when the new content equals the old.
struct FileStamp {
  ino_t inode;
  timespec modified;
};

FileStamp StampOf(const fs::path& path) {
  // Zeroed first because a failed stat only records a failure and goes on: the caller then gets a
  // stamp of zeros instead of undefined values.
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return {status.st_ino, status.st_mtim};
}

// Compares the two parts of the time one by one, since timespec has no equality operator. The
// nanoseconds matter: two runs can easily fall within the same second.
void ExpectSameStamp(const FileStamp& before, const fs::path& path) {
  const FileStamp after = StampOf(path);
  EXPECT_EQ(after.inode, before.inode) << path;
  EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec) << path;
  EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec) << path;
}

// A data folder and, beside it, an output folder.
class CompanionOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two records in each file keep the set small, and the line counts expected further down rest
    // on that number.
    sample::WriteSampleModel(Data(), PrecisionModel::Low, {.records_per_file = 2});
    fs::create_directory(Out());
    // Lets another user pass through the folder that holds both data and out; when the tests run
    // as root, the first one converts as nobody.
    fs::permissions(dir_.Path(), fs::perms(0755));
  }
  fs::path Data() const { return dir_ / "data"; }
  fs::path Out() const { return dir_ / "out"; }

  // Holds the data and the output side by side, so one listing of it shows a stray file in either.
  TempDir dir_;
};

// The reference units come from a conversion in place, so the test asks only that -o changes where
// the units go and not what they contain.
TEST_F(CompanionOptions, OutputDirectoryTakesTheUnitsAndTheDataFolderIsOnlyRead) {
  const ProcessResult in_place = Convert({"--quiet", "-C", Data().string()});
  ASSERT_EQ(in_place.exit_code, 0) << in_place.err;
  const std::string ixsat = ReadBytes(Data() / "ixsat.pas");
  const std::string elsat = ReadBytes(Data() / "elsat.pas");
  // The units of the first run must go before the folder is listed. Otherwise a second run that
  // wrote into the data folder would replace files of the same names, and the listing would look
  // the same.
  fs::remove(Data() / "ixsat.pas");
  fs::remove(Data() / "elsat.pas");

  // A data folder nobody may write, an output folder the converting user
  // owns (as root: the run is made as nobody, whom permission bits stop).
  const std::set<std::string> data_before = Listing(Data());
  // Ownership is handed over only when the tests run as root; for an ordinary user the first half
  // is true and GiveToNobody is not called.
  ASSERT_TRUE(!testing::IsRoot() || testing::GiveToNobody(Out()));
  for (const auto& entry : fs::recursive_directory_iterator(Data())) {
    // Mode 0555 keeps reading and searching but takes away creating and renaming entries, so an
    // attempt to place even a temporary file here fails the run.
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms(0555));
  }
  fs::permissions(Data(), fs::perms(0555));
  const ProcessResult result = testing::RunProcess(testing::AsOrdinaryUser(testing::TargetProgram(
      KELDO_CONVERT_BINARY, {"--quiet", "-C", Data().string(), "-o", Out().string()})));
  fs::permissions(Data(), fs::perms(0755));

  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadBytes(Out() / "ixsat.pas"), ixsat);
  EXPECT_EQ(ReadBytes(Out() / "elsat.pas"), elsat);
  // The exact set, not just the presence of the two units: a temporary file left in the output
  // folder fails here.
  EXPECT_EQ(Listing(Out()), (std::set<std::string>{"elsat.pas", "ixsat.pas"}));
  EXPECT_EQ(Listing(Data()), data_before);
}

// -C DIR has the long forms --directory DIR, --directory=DIR and their
// unambiguous prefixes: each converts in DIR as -C does.
TEST_F(CompanionOptions, DirectoryLongFormsReadTheFolderAsMinusC) {
  ASSERT_EQ(Convert({"--quiet", "-C", Data().string()}).exit_code, 0);
  const std::string ixsat = ReadBytes(Data() / "ixsat.pas");
  const std::vector<std::vector<std::string>> forms = {{"--directory", Data().string()},
                                                       {"--directory=" + Data().string()},
                                                       {"--dir", Data().string()},
                                                       {"--quiet", "--d=" + Data().string()}};
  // Taken by value because --quiet is added to it. The last form then holds --quiet twice, which
  // the program must accept.
  for (std::vector<std::string> arguments : forms) {
    // Without the removal, a form that converted nothing would pass on the units of the run before
    // it.
    fs::remove(Data() / "ixsat.pas");
    fs::remove(Data() / "elsat.pas");
    arguments.push_back("--quiet");
    const ProcessResult result = Convert(arguments);
    EXPECT_EQ(result.exit_code, 0) << arguments.front() << ": " << result.err;
    EXPECT_EQ(ReadBytes(Data() / "ixsat.pas"), ixsat) << arguments.front();
  }
}

TEST_F(CompanionOptions, MissingOutputDirectoryIsNamed) {
  const std::string missing = (dir_ / "absent").string();
  const ProcessResult result = Convert({"--quiet", "-C", Data().string(), "-o", missing});
  // Status 1, the status of a failed run, and not 2: the command line is well formed, and the
  // missing folder shows only when it is used.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "tavrune-convert: " + missing + ": Invalid filename.\n");
}

// Goes through four runs over one output folder: nothing changed, a header changed, a coefficient
// changed, and finally a run without the option. Each stage takes its stamps from the units the
// stage before left.
TEST_F(CompanionOptions, IfChangedLeavesCurrentUnitsUntouchedAndReplacesChangedOnes) {
  const std::vector<std::string> convert = {"-C", Data().string(), "-o", Out().string(),
                                            "--if-changed"};
  // The output folder is empty here, so this run has to write both units although --if-changed is
  // given.
  ASSERT_EQ(Convert(convert).exit_code, 0);
  const FileStamp ixsat = StampOf(Out() / "ixsat.pas");
  const FileStamp elsat = StampOf(Out() / "elsat.pas");

  const ProcessResult again = Convert(convert);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  // Only the end is compared, since a status line for each data file comes before it. The note
  // about unchanged units stands between the last of these and the closing line.
  EXPECT_TRUE(
      again.err.ends_with("Processing file: uranus 2020\nUnits unchanged\n"
                          "Processing Complete...\n"))
      << again.err;
  ExpectSameStamp(ixsat, Out() / "ixsat.pas");
  ExpectSameStamp(elsat, Out() / "elsat.pas");
  EXPECT_EQ(Listing(Out()), (std::set<std::string>{"elsat.pas", "ixsat.pas"}));

  // A changed header changes ixsat.pas only; both units are replaced.
  std::vector<std::string> words = testing::SampleHeader(1, 2, 2003, 2).Words();
  std::string mars = ReadBytes(Data() / "lowprec/mars.2003");
  words.back() = "2452640.5";
  // The header is the first record of the file; the element records behind it stay as they are.
  mars.replace(0, RecordSize, testing::HeaderRecordBytes(words));
  WriteBytes(Data() / "lowprec/mars.2003", mars);
  const ProcessResult changed =
      Convert({"--quiet", "-C", Data().string(), "-o", Out().string(), "--if-changed"});
  EXPECT_EQ(changed.exit_code, 0) << changed.err;
  EXPECT_NE(StampOf(Out() / "ixsat.pas").inode, ixsat.inode);
  // The header change does not alter the content of elsat.pas, yet it must be a new file as well:
  // the units are replaced as a pair or not at all.
  EXPECT_NE(StampOf(Out() / "elsat.pas").inode, elsat.inode);
  EXPECT_NE(ReadBytes(Out() / "ixsat.pas").find("djori : 2452640.5"), std::string::npos);

  // A changed element field changes elsat.pas only; both are replaced too.
  const FileStamp ixsat_now = StampOf(Out() / "ixsat.pas");
  const FileStamp elsat_now = StampOf(Out() / "elsat.pas");
  std::string jupiter = ReadBytes(Data() / "lowprec/jupiter.2010");
  // Skipping one RecordSize passes the header, and cmx[1] starts 29 bytes into the record. The new
  // text is 17 bytes long like the field, so nothing behind it moves.
  jupiter.replace(RecordSize + 29, 17, " 0.5000000000E+00");  // record 1, cmx[1]
  WriteBytes(Data() / "lowprec/jupiter.2010", jupiter);
  const std::string ixsat_bytes = ReadBytes(Out() / "ixsat.pas");
  EXPECT_EQ(
      Convert({"--quiet", "-C", Data().string(), "-o", Out().string(), "--if-changed"}).exit_code,
      0);
  // Same bytes but, by the next check, another inode: this shows the replacement of a unit whose
  // content did not change.
  EXPECT_EQ(ReadBytes(Out() / "ixsat.pas"), ixsat_bytes);
  EXPECT_NE(StampOf(Out() / "ixsat.pas").inode, ixsat_now.inode);
  EXPECT_NE(StampOf(Out() / "elsat.pas").inode, elsat_now.inode);

  // Without the option, current units are replaced all the same.
  const FileStamp current = StampOf(Out() / "elsat.pas");
  ASSERT_EQ(Convert({"--quiet", "-C", Data().string(), "-o", Out().string()}).exit_code, 0);
  EXPECT_NE(StampOf(Out() / "elsat.pas").inode, current.inode);
}

// One row of the --verify test. `change` runs on a freshly converted output folder, and `err` is
// the whole of standard error, not a part of it.
struct VerifyCase {
  // Also the suffix of the test's name, so it has to be unique among the rows and hold letters,
  // digits or underscores only.
  const char* name;
  std::function<void(const fs::path& out)> change;
  int exit_code;
  std::string err;
};

// GoogleTest finds this by the argument's type and shows the row's name in messages in place of
// its raw bytes.
void PrintTo(const VerifyCase& row, std::ostream* out) { *out << row.name; }

class VerifyUnits : public CompanionOptions, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyUnits, TellsWhetherTheUnitsAreWhatTheDataGivesAndWritesNothing) {
  const VerifyCase& row = GetParam();
  ASSERT_EQ(Convert({"--quiet", "-C", Data().string(), "-o", Out().string()}).exit_code, 0);
  row.change(Out());
  // Listed after the change, so that a unit the row itself removed is not taken for something
  // --verify did.
  const std::set<std::string> before = Listing(dir_.Path());
  // The guard allows for a row that removes elsat.pas; the comparison at the end is then skipped
  // as well.
  const std::string elsat = fs::exists(Out() / "elsat.pas") ? ReadBytes(Out() / "elsat.pas") : "";

  const ProcessResult result =
      Convert({"--verify", "--quiet", "-C", Data().string(), "-o", Out().string()});
  EXPECT_EQ(result.exit_code, row.exit_code);
  EXPECT_EQ(result.err, row.err);
  // Differences are reported on standard error, so standard output stays empty even when the units
  // differ.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Listing(dir_.Path()), before);
  if (fs::exists(Out() / "elsat.pas")) {
    EXPECT_EQ(ReadBytes(Out() / "elsat.pas"), elsat);
  }
}

// Replaces line `line` (from 1) of a unit by `text`.
void EditLine(const fs::path& unit, int line, const std::string& text) {
  std::string bytes = ReadBytes(unit);
  std::size_t start = 0;
  for (int n = 1; n < line; ++n) start = bytes.find("\r\n", start) + 2;
  // Replaces up to the line end and keeps it, so an empty text leaves an empty line and the
  // numbers of later lines do not shift.
  bytes.replace(start, bytes.find("\r\n", start) - start, text);
  WriteBytes(unit, bytes);
}

// elsat.pas of this Low set has 302 lines: 11 preamble lines, 96 file
// comments, 2 element lines for each of the 96 files and 3 closing lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyUnits,
    ::testing::Values(
        VerifyCase{"Same", [](const fs::path&) {}, 0, ""},
        VerifyCase{"ElsatDiffersAtOneLine",
                   [](const fs::path& out) { EditLine(out / "elsat.pas", 200, "( t0 : 0 )"); }, 1,
                   "tavrune-convert: elsat.pas: line 200 differs\n"},
        VerifyCase{"IxsatDiffersInItsFirstLine",
                   [](const fs::path& out) { EditLine(out / "ixsat.pas", 1, "unit ixsat2;"); }, 1,
                   "tavrune-convert: ixsat.pas: line 1 differs\n"},
        VerifyCase{"BothDifferAndIxsatIsNamed",
                   [](const fs::path& out) {
                     // Both units are damaged, and elsat.pas even at an earlier line, but
                     // ixsat.pas is compared first and only its difference is reported.
                     EditLine(out / "ixsat.pas", 7, "");
                     EditLine(out / "elsat.pas", 2, "");
                   },
                   1, "tavrune-convert: ixsat.pas: line 7 differs\n"},
        VerifyCase{"ElsatLongerThanItShouldBe",
                   [](const fs::path& out) {
                     WriteBytes(out / "elsat.pas", ReadBytes(out / "elsat.pas") + "x");
                   },
                   1, "tavrune-convert: elsat.pas: line 303 differs\n"},
        VerifyCase{"ElsatCutShort",
                   [](const fs::path& out) {
                     const std::string bytes = ReadBytes(out / "elsat.pas");
                     // Cuts inside the last line or at its start, so the lines up to 301 still
                     // agree and 302 is the first to differ.
                     WriteBytes(out / "elsat.pas", bytes.substr(0, bytes.size() - 6));
                   },
                   1, "tavrune-convert: elsat.pas: line 302 differs\n"},
        VerifyCase{"IxsatMissing", [](const fs::path& out) { fs::remove(out / "ixsat.pas"); }, 1,
                   "tavrune-convert: ixsat.pas: File not found.\n"}),
    [](const ::testing::TestParamInfo<VerifyCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace keldo
