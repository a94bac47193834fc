// SceneRow and RunSceneRow: one row of the tables that run the companion
// over a scene (EarlierUnitsScene: a data set and earlier units), and the
// one runner of such rows.
//
// A row arranges the scene, runs the companion the way it says (plain,
// through sh, under strace; as nobody where it needs an ordinary user),
// and the runner checks the exit status, the exact standard error, an
// empty standard output, the units (each earlier one that is a file kept
// byte for byte in the same file, or both new and complete) and that no
// name was left behind or lost; then the row's own checks.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/command_wraps.hpp"
#include "support/earlier_units.hpp"
#include "support/ordinary_user.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

namespace keldo::testing {

enum class Units { Earlier, New };

struct SceneRow {
  const char* name;
  std::function<void(const EarlierUnitsScene&)> arrange;
  Wrap wrap;
  std::vector<std::string> options;  // besides the model and -C DIR
  int exit_code;
  std::string expected_stderr;
  Units units;
  bool ordinary_user = false;  // run as nobody (as root: through setpriv)
  bool needs_strace = false;
  // Further checks after the common ones.
  std::function<void(const EarlierUnitsScene&)> check = [](const EarlierUnitsScene&) {};
};

inline void PrintTo(const SceneRow& row, std::ostream* out) { *out << row.name; }

inline void NoArrangement(const EarlierUnitsScene&) {}

inline bool HaveProgram(const std::string& name) {
  return RunProcess({"sh", "-c", "command -v " + name}).exit_code == 0;
}

// Runs `row` with `program` (the companion) over a new scene of `model`
// with `records_per_file` records a file; `reference` is what a clean run
// writes there. Skips a row whose strace or root is missing.
inline void RunSceneRow(const SceneRow& row, const std::string& program, PrecisionModel model,
                        int records_per_file, const UnitTexts& reference) {
  namespace fs = std::filesystem;
  if (row.needs_strace && !HaveProgram("strace")) GTEST_SKIP() << "strace is not installed";
  if (row.ordinary_user && !IsRoot()) GTEST_SKIP() << "nobody's files need root to make";
  const EarlierUnitsScene scene(model, records_per_file);
  row.arrange(scene);
  // The earlier units that are files, as they were.
  struct Earlier {
    fs::path path;
    std::string bytes;
    ino_t inode;
  };
  std::vector<Earlier> earlier;
  for (const char* unit : {"ixsat.pas", "elsat.pas"}) {
    struct stat status {};
    if (::lstat((scene / unit).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      earlier.push_back({scene / unit, ReadBytes(scene / unit), status.st_ino});
    }
  }
  const std::set<std::string> before = Listing(scene.Path());

  std::vector<std::string> convert = {program, model == PrecisionModel::High ? "--high" : "--low",
                                      "-C", scene.Path().string()};
  convert.insert(convert.end(), row.options.begin(), row.options.end());
  std::vector<std::string> argv = row.wrap(convert);
  if (row.ordinary_user) argv = AsOrdinaryUser(argv);
  const ProcessResult result = RunProcess(argv);

  EXPECT_EQ(result.exit_code, row.exit_code) << result.err;
  EXPECT_EQ(result.err, row.expected_stderr);
  EXPECT_EQ(result.out, "");
  if (row.units == Units::Earlier) {
    for (const Earlier& unit : earlier) {
      EXPECT_EQ(ReadBytes(unit.path), unit.bytes) << unit.path;
      struct stat status {};
      EXPECT_EQ(::lstat(unit.path.c_str(), &status), 0) << unit.path;
      EXPECT_EQ(status.st_ino, unit.inode) << unit.path << " was replaced";
    }
  } else {
    EXPECT_EQ(ReadBytes(scene / "ixsat.pas"), reference.ixsat);
    EXPECT_EQ(ReadBytes(scene / "elsat.pas"), reference.elsat);
  }
  EXPECT_EQ(Listing(scene.Path()), before) << "a file was left behind or lost";
  row.check(scene);
}

}  // namespace keldo::testing
