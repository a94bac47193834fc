#include "gui/data_folder.hpp"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "keldo/run/precision_model.hpp"

namespace keldo::gui {

bool HoldsCoefficientSets(const QString& folder) {
  const QDir dir(folder);
  for (const PrecisionModelRow& row : PrecisionModels) {
    const QString directory =
        QString::fromLatin1(row.directory.data(), static_cast<qsizetype>(row.directory.size()));
    if (QFileInfo(dir.filePath(directory)).isDir()) return true;
  }
  return false;
}

std::string EnterDataFolder(const QString& folder) {
#ifdef Q_OS_WIN
  const std::filesystem::path path(folder.toStdWString());
#else
  // The file system's own bytes for the name, as the command line gave them.
  const std::filesystem::path path(QFile::encodeName(folder).toStdString());
#endif
  std::error_code error;
  std::filesystem::current_path(path, error);
  return error ? error.message() : std::string();
}

std::string EnterDataFolderByBytes(const std::string& folder) {
  std::error_code error;
  std::filesystem::current_path(std::filesystem::path(folder), error);
  return error ? error.message() : std::string();
}

namespace {

// Fails for the failure display when a folder could not be entered.
void FailUnlessEntered(const std::string& shown_name, const std::string& reason) {
  if (!reason.empty()) {
    throw std::runtime_error("Cannot open the folder " + shown_name + ": " + reason);
  }
}

}  // namespace

void OpenDataFolder(const QString& folder) {
  FailUnlessEntered(QDir::toNativeSeparators(folder).toStdString(), EnterDataFolder(folder));
}

void OpenDataFolderByBytes(const std::string& folder) {
  FailUnlessEntered(folder, EnterDataFolderByBytes(folder));
}

QString ChooseFolderWithDialog(QWidget* parent, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, QStringLiteral("Open a Data Folder"), start);
}

void AskForDataFolderIfNone(QWidget* parent, const FolderChooser& choose) {
  const QString current = QDir::currentPath();
  if (HoldsCoefficientSets(current)) return;
  const QString chosen = choose(parent, current);
  if (!chosen.isEmpty()) OpenDataFolder(chosen);
}

}  // namespace keldo::gui
