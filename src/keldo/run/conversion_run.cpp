#include "keldo/run/conversion_run.hpp"

#include <memory>
#include <string>

#include "keldo/coefficients/coefficient_file.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/io/make_file_system.hpp"
#include "keldo/run/coefficient_set.hpp"
#include "keldo/run/unit_comparison.hpp"
#include "keldo/run/unit_pair.hpp"
#include "keldo/run/unit_text.hpp"

namespace keldo {

namespace {

// How the run waits for another one, from what the caller offers.
LockWait WaitFor(const StatusOperations& status, std::uint32_t limit_ms) {
  return LockWait{status.waiting_for_other_run, status.keep_waiting, limit_ms};
}

// Converts every coefficient file of `model` under the root of `inputs`
// into the text of both units, written into `ixsat` and `elsat`: units
// being replaced (PendingUnit) or compared (UnitComparison).
template <typename Unit>
void WriteUnits(PrecisionModel model, const StatusOperations& status, FileSystem& inputs,
                Unit& ixsat, Unit& elsat) {
  UnitWriter<Unit> units(ixsat, elsat);
  units.WritePreambles(model);

  std::int32_t element_counter = 0;
  WalkCoefficientSet(
      model, status, [&] { units.WritePlanetOpening(); },
      [&](const CoefficientFilePlace& place) {
        CoefficientFile file = OpenCoefficientFile(inputs, place.path);
        const IndexRecord index{ReadCoefficientHeader(file, place.planet.satellite_count),
                                element_counter};
        units.WriteFileLines(place.file_name, index, place.planet_number, place.year);

        // The end is tested only after a record: every file holds one at least.
        bool at_end = false;
        do {
          ++element_counter;
          const ElementRecord& element = ReadElementRecord(file);
          // Asked once per record, so the terminator and the loop agree even
          // if the file grows meanwhile.
          at_end = CoefficientFileAtEnd(file);
          units.WriteElementLine(element, at_end, place.planet_number, place.year);
        } while (!at_end);
        CloseCoefficientFile(file);
      });
  units.WriteClosings(element_counter);
}

}  // namespace

void ConversionRun(PrecisionModel model, const StatusOperations& status, FileSystem& inputs,
                   FileSystem& outputs, const RunOptions& options) {
  // Both units are claimed before any input is opened, so a unit that may
  // not be replaced fails the run before its first status text. The texts
  // shown after the pair is in place are made first, so that no allocation
  // can fail then and make a complete run look failed.
  const std::string unchanged_text = "Units unchanged";
  const std::string complete_text = "Processing Complete...";
  UnitPair units(outputs, "ixsat.pas", "elsat.pas", WaitFor(status, options.lock_wait_ms),
                 options.only_if_changed);
  WriteUnits(model, status, inputs, units.First(), units.Second());
  if (!units.Replace()) {
    ShowStatus(status, unchanged_text, /*repaint=*/false);
  }
  ShowStatus(status, complete_text, /*repaint=*/false);
}

void ConversionRun(PrecisionModel model, const StatusOperations& status, FileSystem& files) {
  ConversionRun(model, status, files, files, RunOptions{});
}

UnitsVerdict VerifyUnits(PrecisionModel model, const StatusOperations& status, FileSystem& inputs,
                         FileSystem& outputs, std::uint32_t lock_wait_ms) {
  // Not while another run replaces the pair; nothing is recovered or
  // written, so what dead runs left shows as a difference.
  const std::string verified_text = "Units verified";
  const auto lock = outputs.LockDirectory("", WaitFor(status, lock_wait_ms));
  UnitComparison ixsat(outputs, "ixsat.pas");
  UnitComparison elsat(outputs, "elsat.pas");
  WriteUnits(model, status, inputs, ixsat, elsat);
  for (UnitComparison* unit : {&ixsat, &elsat}) {
    UnitsVerdict verdict = unit->Finish();
    if (verdict.kind != UnitsVerdict::Kind::Same) return verdict;
  }
  ShowStatus(status, verified_text, /*repaint=*/false);
  return {};
}

void ConversionRun(PrecisionModel model, const StatusOperations& status) {
  const std::unique_ptr<FileSystem> files = MakeFileSystem(".");
  ConversionRun(model, status, *files);
}

}  // namespace keldo
