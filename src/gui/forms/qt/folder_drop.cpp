#include "gui/forms/qt/folder_drop.hpp"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <system_error>
#include <utility>

namespace keldo::forms {

FolderDrop::FolderDrop(QWidget& window, FolderDropped dropped)
    : QObject(&window), window_(window), dropped_(std::move(dropped)) {
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

FolderDrop::~FolderDrop() = default;  // the toolkit drops the filter with it

std::string FolderDrop::DroppedFolder(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  // By the bytes the URL encodes: a name that is not UTF-8 keeps them,
  // where decoding it to text would replace them.
  const QByteArray encoded = urls.front().path(QUrl::FullyEncoded).toLatin1();
  std::string folder = QByteArray::fromPercentEncoding(encoded).toStdString();
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(folder), error) ? folder
                                                                             : std::string();
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DroppedFolder(drag->mimeData()).empty()) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::string folder = DroppedFolder(drop->mimeData());
      if (folder.empty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // After the drop has ended, so that a failure box does not hold up the
      // program the folder came from.
      QMetaObject::invokeMethod(
          this,
          [this, folder] {
            if (dropped_) dropped_(std::filesystem::path(folder));
          },
          Qt::QueuedConnection);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace keldo::forms
