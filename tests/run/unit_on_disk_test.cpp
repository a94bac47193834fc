// The units on disk compared with what a run writes: --verify
// (VerifyUnits) and --if-changed (ConversionRun with only_if_changed) make
// the same comparison, so one table of changes to the units on disk drives
// both. elsat.pas is longer than one compared block here. --if-changed
// then writes what the run would write, copied in part from the units on
// disk, which must not change meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/run/conversion_run.hpp"
#include "run_fixture.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/memory_file_system.hpp"

namespace keldo {
namespace {

using testing::RunTest;
using testing::WriteBytes;

// Converts a small data set, alters the units that came out, and checks what a later run makes of
// them. Each row holds one alteration with the verdict it must bring, and the parameterised test
// applies it to copies of the units' bytes before writing those to disk. A row's kind must agree
// with the line its change returns: 0 for Same and Missing, the first differing line for Differs.
// Two tests stand apart from the rows: one alters a unit in the middle of a run, the other works
// in memory with units that may only be written in place.
struct OnDiskCase {
  const char* name;
  // Changes the units on disk; returns the first line of `unit` that then
  // differs from what the run writes (0: none).
  std::function<std::int64_t(std::string& ixsat, std::string& elsat)> change;
  UnitsVerdict::Kind kind;
  const char* unit;  // the unit the verdict names ("" when Same)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OnDiskCase; without it a failing row would be printed as raw bytes.
void PrintTo(const OnDiskCase& row, std::ostream* out) { *out << row.name; }

// The line (from 1) of the byte at `offset` of `text`.
std::int64_t LineOf(const std::string& text, std::size_t offset) {
  return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
}

// RunTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnitsOnDisk : public RunTest, public ::testing::WithParamInterface<OnDiskCase> {};

// The units of a first run are the reference. The altered units are judged by VerifyUnits, then by
// a run with only_if_changed, which must take the same view and leave the reference bytes on disk
// in either case.
TEST_P(UnitsOnDisk, VerifyAndIfChangedJudgeThemAlike) {
  const OnDiskCase& c = GetParam();
  WriteSet(PrecisionModel::Low, 2);
  Run(PrecisionModel::Low);
  const std::string ixsat = Unit("ixsat.pas");
  const std::string elsat = Unit("elsat.pas");
  // Without this length the rows that alter or cut elsat.pas beyond its first 64 KiB would not
  // reach a second block.
  ASSERT_GT(elsat.size(), std::size_t{64} * 1024);

  std::string ixsat_on_disk = ixsat;
  std::string elsat_on_disk = elsat;
  const std::int64_t line = c.change(ixsat_on_disk, elsat_on_disk);
  WriteBytes(dir_ / "ixsat.pas", ixsat_on_disk);
  WriteBytes(dir_ / "elsat.pas", elsat_on_disk);
  // The removal has to follow the two writes above, which would create the file again.
  if (c.kind == UnitsVerdict::Kind::Missing) std::filesystem::remove(dir_ / c.unit);

  // The first run recorded its own texts through the same fixture, so they are dropped before the
  // last one is looked at.
  statuses_.clear();
  const UnitsVerdict verdict = VerifyUnits(PrecisionModel::Low, Status(), *files_, *files_);
  EXPECT_EQ(verdict.kind, c.kind);
  EXPECT_EQ(verdict.unit, c.unit);
  EXPECT_EQ(verdict.line, line);
  const bool same = c.kind == UnitsVerdict::Kind::Same;
  // For a differing or missing unit the last text is still that of the last coefficient file: the
  // whole input is gone through even when the first byte differs, and no closing text follows.
  EXPECT_EQ(statuses_.back(), same ? "Units verified" : "Processing file: uranus 2020");

  statuses_.clear();
  // This run meets the same altered units, since nothing was put back after the verification; had
  // VerifyUnits repaired them, the check for "Units unchanged" would fail for each altered row.
  ConversionRun(PrecisionModel::Low, Status(), *files_, *files_, {.only_if_changed = true});
  // The index below is size() - 2 in an unsigned type and would wrap round with fewer than two
  // texts.
  ASSERT_GE(statuses_.size(), 2U);
  EXPECT_EQ(statuses_[statuses_.size() - 2] == "Units unchanged", same);
  EXPECT_EQ(Unit("ixsat.pas"), ixsat);
  EXPECT_EQ(Unit("elsat.pas"), elsat);
}

// A unit changed on disk by another process while --if-changed compares
// it: the bytes found the same earlier are no longer there to copy, so the
// run fails and leaves the units as that process left them.
TEST_F(RunTest, IfChangedFailsWhenAUnitChangesWhileItIsCompared) {
  WriteSet(PrecisionModel::Low, 2);
  Run(PrecisionModel::Low);
  std::string elsat = Unit("elsat.pas");
  ASSERT_GT(elsat.size(), std::size_t{64} * 1024);
  elsat.back() = ' ';  // the units differ at the very end: all is copied
  WriteBytes(dir_ / "elsat.pas", elsat);
  const std::string ixsat = Unit("ixsat.pas");
  const std::size_t changed_at = 100;  // in the first block, long compared
  std::string changed = elsat;
  // Picks a digit that is sure to differ from the present one and keeps the length, so the change
  // can't be noticed by the file's size.
  changed[changed_at] = changed[changed_at] == '0' ? '1' : '0';

  StatusOperations status = Status();
  // The status callback serves as a clock: it runs inside the conversion, and the text for the
  // last coefficient file comes when the first block has been compared but the end of the unit has
  // not. The replaced callback records nothing in statuses_.
  status.set_status_text = [&](const std::string& text) {
    if (text != "Processing file: uranus 2020") return;
    // Opening for both input and output keeps the contents, where output alone would truncate the
    // file. The stream closes when the callback returns, so the byte is in the file before the run
    // goes on.
    std::fstream unit(dir_ / "elsat.pas", std::ios::in | std::ios::out | std::ios::binary);
    unit.seekp(static_cast<std::streamoff>(changed_at));
    unit.put(changed[changed_at]);
  };
  // Taken while both units and the input folder are present, so a temporary left by the failed run
  // would show as an extra name.
  const std::vector<std::string> before = RootEntries();
  try {
    ConversionRun(PrecisionModel::Low, status, *files_, *files_, {.only_if_changed = true});
    ADD_FAILURE() << "the run succeeded";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), "elsat.pas: the file changed while it was read");
  }
  // Expects the byte put in by the callback as well as the space at the end, which proves both
  // that the callback fired and that the run wrote nothing over the unit.
  EXPECT_EQ(Unit("elsat.pas"), changed);
  EXPECT_EQ(Unit("ixsat.pas"), ixsat);
  EXPECT_EQ(RootEntries(), before);
}

// Units that may be written only in place: current ones are left as they
// are, changed ones are written over in place.
TEST(IfChangedInPlace, LeavesCurrentUnitsAndWritesChangedOnesInPlace) {
  testing::MemoryFileSystem files;
  for (int planet = 1; planet <= 4; ++planet) {
    for (int year = FirstYear(PrecisionModel::Low); year <= kLastYear; ++year) {
      files.PutFile(testing::CoefficientPath(PrecisionModel::Low, planet, year),
                    testing::SampleCoefficientFile(planet, year, 2));
    }
  }
  // The units are first created while the file system still allows any way of writing; the
  // restriction is switched on only afterwards.
  ConversionRun(PrecisionModel::Low, {}, files);
  const std::string ixsat = *files.FileBytes("ixsat.pas");
  const std::string elsat = *files.FileBytes("elsat.pas");
  files.OnlyInPlace(true);

  std::vector<std::string> statuses;
  const StatusOperations status{
      [&](const std::string& text) { statuses.push_back(text); }, {}, {}, {}};
  ConversionRun(PrecisionModel::Low, status, files, files, {.only_if_changed = true});
  ASSERT_GE(statuses.size(), 2U);
  EXPECT_EQ(statuses[statuses.size() - 2], "Units unchanged");

  std::string changed = elsat;
  // Replaces the final line feed, so the units agree up to their last byte and the difference
  // shows only at the end of the comparison.
  changed.back() = ' ';
  files.PutFile("elsat.pas", changed);
  statuses.clear();
  ConversionRun(PrecisionModel::Low, status, files, files, {.only_if_changed = true});
  EXPECT_EQ(statuses.back(), "Processing Complete...");
  EXPECT_NE(statuses[statuses.size() - 2], "Units unchanged");
  EXPECT_EQ(*files.FileBytes("ixsat.pas"), ixsat);
  EXPECT_EQ(*files.FileBytes("elsat.pas"), elsat);
  // Four planets times the 24 years from 1997 to 2020 make 96 coefficient files, and the two units
  // come on top.
  EXPECT_EQ(files.FilePaths().size(), 96U + 2U);  // no other file left
}

INSTANTIATE_TEST_SUITE_P(Changes, UnitsOnDisk,
                         ::testing::Values(
                             OnDiskCase{
                                 "as_written",
                                 [](std::string&, std::string&) -> std::int64_t { return 0; },
                                 UnitsVerdict::Kind::Same, ""},
                             OnDiskCase{"a_byte_more_at_the_end",
                                        [](std::string&, std::string& elsat) {
                                          elsat += ' ';
                                          // The added space follows the final line end, so it
                                          // stands on a line of its own, one past the last line of
                                          // the unit written.
                                          return LineOf(elsat, elsat.size() - 1);
                                        },
                                        UnitsVerdict::Kind::Differs, "elsat.pas"},
                             OnDiskCase{"the_last_line_end_missing",
                                        [](std::string&, std::string& elsat) {
                                          elsat.pop_back();
                                          // The offset is the size after the cut, the place of the
                                          // missing line feed, which still counts as part of the
                                          // last line.
                                          return LineOf(elsat, elsat.size());
                                        },
                                        UnitsVerdict::Kind::Differs, "elsat.pas"},
                             OnDiskCase{"the_first_byte_changed",
                                        [](std::string&, std::string& elsat) -> std::int64_t {
                                          // The row relies on the unit not starting with a capital
                                          // U already; otherwise nothing would change and the
                                          // verdict would be Same.
                                          elsat[0] = 'U';
                                          return 1;
                                        },
                                        UnitsVerdict::Kind::Differs, "elsat.pas"},
                             OnDiskCase{"a_byte_changed_past_the_first_block",
                                        [](std::string&, std::string& elsat) {
                                          // 65536 + 100 = 65636, a byte in the second block, so
                                          // the line number has to carry on from the lines counted
                                          // in the first.
                                          const std::size_t offset = std::size_t{64} * 1024 + 100;
                                          elsat[offset] = elsat[offset] == '0' ? '1' : '0';
                                          return LineOf(elsat, offset);
                                        },
                                        UnitsVerdict::Kind::Differs, "elsat.pas"},
                             OnDiskCase{"ixsat_changed_elsat_the_same",
                                        [](std::string& ixsat, std::string&) {
                                          const std::size_t offset = ixsat.find("ixa : 2");
                                          // In "ixa : 2" the digit is at index 6. The match holds
                                          // no line feed, so the line of its start is also the
                                          // line of the digit.
                                          ixsat[offset + 6] = '3';
                                          return LineOf(ixsat, offset);
                                        },
                                        UnitsVerdict::Kind::Differs, "ixsat.pas"},
                             OnDiskCase{"elsat_empty",
                                        [](std::string&, std::string& elsat) -> std::int64_t {
                                          elsat.clear();
                                          return 1;
                                        },
                                        UnitsVerdict::Kind::Differs, "elsat.pas"},
                             OnDiskCase{"the_last_byte_changed",
                                        [](std::string&, std::string& elsat) {
                                          elsat.back() = ' ';
                                          return LineOf(elsat, elsat.size() - 1);
                                        },
                                        UnitsVerdict::Kind::Differs, "elsat.pas"},
                             OnDiskCase{"elsat_more_than_a_block_shorter",
                                        [](std::string&, std::string& elsat) {
                                          // Cuts 65536 + 7 = 65543 bytes, so more than a whole
                                          // block of the run's output has nothing on disk to be
                                          // compared with. The first difference is where the
                                          // shortened file ends.
                                          elsat.resize(elsat.size() - std::size_t{64} * 1024 - 7);
                                          return LineOf(elsat, elsat.size());
                                        },
                                        UnitsVerdict::Kind::Differs, "elsat.pas"},
                             OnDiskCase{"ixsat_first_byte_changed",
                                        [](std::string& ixsat, std::string&) -> std::int64_t {
                                          ixsat[0] = 'U';
                                          return 1;
                                        },
                                        UnitsVerdict::Kind::Differs, "ixsat.pas"},
                             OnDiskCase{"ixsat_last_byte_changed",
                                        [](std::string& ixsat, std::string&) {
                                          ixsat.back() = ' ';
                                          return LineOf(ixsat, ixsat.size() - 1);
                                        },
                                        UnitsVerdict::Kind::Differs, "ixsat.pas"},
                             OnDiskCase{"ixsat_a_line_longer",
                                        [](std::string& ixsat, std::string&) {
                                          ixsat += "end.\r\n";
                                          // "end.\r\n" is six bytes, so size() - 6 is the first
                                          // byte added, on the line after the last one the run
                                          // writes.
                                          return LineOf(ixsat, ixsat.size() - 6);
                                        },
                                        UnitsVerdict::Kind::Differs, "ixsat.pas"},
                             OnDiskCase{
                                 "ixsat_missing",
                                 [](std::string&, std::string&) -> std::int64_t { return 0; },
                                 UnitsVerdict::Kind::Missing, "ixsat.pas"}),
                         [](const ::testing::TestParamInfo<OnDiskCase>& row) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name to be unique, which binds the name of a new row.
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace keldo
