/*
 * Filters one window's drag and drop events and opens the folder that is dropped. Moves and the
 * drop itself go through the same DroppedFolder test, so the cursor shows what a drop would do. An
 * accepted drop only queues the opening, which runs later from the event loop.
 */
#include "gui/folder_drop.hpp"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "gui/data_folder.hpp"
#include "gui/forms/qt/application.hpp"

namespace keldo::gui {

FolderDrop::FolderDrop(QWidget& window) : window_(window) {
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

FolderDrop::~FolderDrop() { window_.removeEventFilter(this); }

QString FolderDrop::DroppedFolder(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  // Two folders dropped together are refused, not reduced to the first.
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString folder = urls.front().toLocalFile();
  return QFileInfo(folder).isDir() ? folder : QString();
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DroppedFolder(drag->mimeData()).isEmpty()) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      // True ends the handling here; the window's own handlers do not see the event.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // Tested again, since the folder may have vanished since the last move.
      const QString folder = DroppedFolder(drop->mimeData());
      if (folder.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // After the drop has ended, so that a failure box does not hold up the
      // program the folder came from.
      QMetaObject::invokeMethod(
          this, [folder] { forms::DispatchEvent([&folder] { OpenDataFolder(folder); }); },
          Qt::QueuedConnection);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace keldo::gui
