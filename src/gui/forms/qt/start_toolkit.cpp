// The toolkit's part of the program's start on Qt (gui/forms/backend.hpp).
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <iostream>

#include "gui/forms/backend.hpp"
#include "gui/forms/qt/application.hpp"
#include "gui/forms/qt/display_text.hpp"
#include "gui/forms/qt/folder_drop.hpp"
#include "gui/forms/qt/form.hpp"

namespace keldo::forms {

std::optional<std::filesystem::path> ChooseFolder(const std::string& caption,
                                                  const std::filesystem::path& start) {
  const QString chosen = QFileDialog::getExistingDirectory(
      nullptr, QString::fromStdString(caption), QFile::decodeName(start.string().c_str()));
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(chosen).toStdString());
}

void AcceptFolderDrops(TForm& form, FolderDropped dropped) {
  new FolderDrop(form, std::move(dropped));  // a child of the form
}

bool AnswersOnConsole() { return true; }

void ShowMessageBox(const std::string& text, bool failure) {
  QMessageBox box(failure ? QMessageBox::Critical : QMessageBox::Information,
                  Application != nullptr ? Application->Title() : QString(), DisplayText(text),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowStartFailure(const std::string& line, const std::string& /*box_text*/) {
  std::cerr << line << '\n' << std::flush;
}

}  // namespace keldo::forms
