// PendingUnit and ReplaceUnitPair: writing the two units so that a failed
// run changes nothing on disk.
//
// A PendingUnit checks that its unit may be replaced, then writes into a new
// temporary file beside it. Only ReplaceUnitPair puts the temporaries in
// place, both or neither: before the first rename the earlier first unit
// gets a second (backup) name, and when the second rename fails the first
// unit is put back from it. A PendingUnit that is destroyed before it has
// been put in place closes and removes its temporary.
//
// Every failure on a unit carries the unit's path as its location.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "keldo/io/file_system.hpp"

namespace keldo {

class PendingUnit {
 public:
  // Fails with "File access denied" when `unit_path` is marked read-only or
  // is a directory, or when its directory cannot be written.
  PendingUnit(FileSystem& files, std::string unit_path);
  ~PendingUnit();
  PendingUnit(const PendingUnit&) = delete;
  PendingUnit& operator=(const PendingUnit&) = delete;

  void Write(std::string_view bytes);

  const std::string& UnitPath() const noexcept { return unit_path_; }

 private:
  friend void ReplaceUnitPair(PendingUnit& first, PendingUnit& second);

  // Flushes and closes the temporary.
  void Finish();
  // Renames the temporary over the unit.
  void PutInPlace();

  FileSystem& files_;
  std::string unit_path_;
  std::unique_ptr<OutputFile> output_;
  std::string temporary_path_;  // empty once the temporary is gone
};

// Puts both units in place, or on failure leaves both earlier units as they
// were. Should removing the backup name fail at the very end, the run still
// succeeds; the backup stays behind as a hidden ".<unit>.<hex>.bak" file
// holding the earlier first unit.
void ReplaceUnitPair(PendingUnit& first, PendingUnit& second);

}  // namespace keldo
