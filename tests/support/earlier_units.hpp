// The units "from an earlier run" that tests put beside a data set: a
// failed run must keep them byte for byte, a good one replaces both. With
// them, the scene of the tests that run a conversion over a directory
// (EarlierUnitsScene) and what a clean run writes there (CleanRunUnits).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "keldo/io/make_file_system.hpp"
#include "keldo/run/conversion_run.hpp"
#include "keldo/run/precision_model.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace keldo::testing {

inline const std::string kOldIxsat = "unit ixsat; { from an earlier run }\r\n";
inline const std::string kOldElsat = "unit elsat; { from an earlier run }\r\n";

struct UnitTexts {
  std::string ixsat;
  std::string elsat;
};

// The units a clean run writes for the data set of `model` with
// `records_per_file` element records a file (WriteDataSet): converted in
// process, in a directory of its own.
inline UnitTexts CleanRunUnits(PrecisionModel model, int records_per_file) {
  TempDir dir;
  WriteDataSet(dir.Path(), model, records_per_file);
  const std::unique_ptr<FileSystem> files = MakeFileSystem(dir.Path());
  ConversionRun(model, {}, *files);
  return UnitTexts{ReadBytes(dir / "ixsat.pas"), ReadBytes(dir / "elsat.pas")};
}

// A temporary directory, readable by all, with that data set and the
// earlier units beside it.
class EarlierUnitsScene {
 public:
  EarlierUnitsScene(PrecisionModel model, int records_per_file) {
    WriteDataSet(dir_.Path(), model, records_per_file);
    WriteBytes(dir_ / "ixsat.pas", kOldIxsat);
    WriteBytes(dir_ / "elsat.pas", kOldElsat);
    namespace fs = std::filesystem;
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  }
  const std::filesystem::path& Path() const { return dir_.Path(); }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return dir_ / relative;
  }

 private:
  TempDir dir_;
};

}  // namespace keldo::testing
