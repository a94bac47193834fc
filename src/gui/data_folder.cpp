/*
 * Turns folder names into paths and back, and moves the process into the folder chosen.
 * EnterDataFolder reports failure as text, and OpenDataFolder turns that text into an exception.
 * The start-up question calls OpenDataFolder only when the current directory holds no coefficient
 * set. The current directory is the one shared state, so relative paths used afterwards resolve in
 * the new folder.
 */
#include "gui/data_folder.hpp"

#include <stdexcept>
#include <string_view>
#include <system_error>

#include "gui/forms_backend.hpp"
#include "keldo/run/precision_model.hpp"

namespace keldo::gui {

std::filesystem::path FolderPath(const std::string& argument) {
#if defined(_WIN32)
  // A char8_t string makes the path constructor read UTF-8; a plain std::string would be read in
  // the system's code page.
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
#else
  return std::filesystem::path(argument);
#endif
}

std::string FolderText(const std::filesystem::path& folder) {
#if defined(_WIN32)
  // make_preferred changes the path in place, hence the copy.
  const std::u8string text = std::filesystem::path(folder).make_preferred().u8string();
  return std::string(text.begin(), text.end());
#else
  return folder.string();
#endif
}

bool HoldsCoefficientSets(const std::filesystem::path& folder) {
  for (const PrecisionModelRow& row : PrecisionModels) {
    std::error_code error;
    // With the error code, a folder that cannot be examined counts as holding no set instead of
    // throwing.
    if (std::filesystem::is_directory(folder / std::string(row.directory), error)) return true;
  }
  return false;
}

std::string EnterDataFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::current_path(folder, error);
  return error ? error.message() : std::string();
}

std::string CannotOpenFolderMessage(const std::filesystem::path& folder,
                                    const std::string& reason) {
  return "Cannot open the folder " + FolderText(folder) + ": " + reason;
}

void OpenDataFolder(const std::filesystem::path& folder) {
  const std::string reason = EnterDataFolder(folder);
  if (!reason.empty()) throw std::runtime_error(CannotOpenFolderMessage(folder, reason));
}

std::optional<std::filesystem::path> ChooseFolderWithDialog(const std::filesystem::path& start) {
  return forms::ChooseFolder(kDataFolderDialogCaption, start);
}

void AskForDataFolderIfNone(const FolderChooser& choose) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  // An unreadable current directory also leads to the question, with an empty start path.
  if (!error && HoldsCoefficientSets(current)) return;
  const std::optional<std::filesystem::path> chosen = choose(current);
  if (chosen && !chosen->empty()) OpenDataFolder(*chosen);
}

}  // namespace keldo::gui
