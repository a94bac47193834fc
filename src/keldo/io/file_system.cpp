/*
 * Compares two looks at a name, and supplies the fallbacks for file layers that have no unit
 * opening, in-place reading or direct filling of their own.
 */
#include "keldo/io/file_system.hpp"

#include <array>

namespace keldo {

bool SameJudgedFile(const NameStatus& judged, const NameStatus& now) noexcept {
  if (!judged.exists || !now.exists) return judged.exists == now.exists;
  // Two looks at one unchanged directory still give false, since both must be regular.
  return judged.regular && now.regular && judged.owned == now.owned && judged.links == now.links &&
         judged.device == now.device && judged.inode == now.inode;
}

std::unique_ptr<InputFile> FileSystem::OpenUnitForReading(const std::string& path) {
  return OpenForReading(ResolveUnit(path));
}

char* InputFile::ReadInPlace(std::size_t /*size*/) { return nullptr; }

void OutputFile::WriteFilled(std::size_t size, const Filler& filler) {
  // Room for a line of either unit on the stack; anything longer on the heap.
  constexpr std::size_t kScratchBytes = 512;
  if (size <= kScratchBytes) {
    // Left uninitialised, so a filler that skipped a byte would send an indeterminate one to
    // Write; 512 bytes still fit here, 513 take the string below.
    std::array<char, kScratchBytes> scratch;
    filler.Fill(std::span<char>(scratch.data(), size));
    Write(std::string_view(scratch.data(), size));
    return;
  }
  std::string scratch(size, '\0');
  filler.Fill(std::span<char>(scratch));
  Write(scratch);
}

}  // namespace keldo
