// FolderDrop: makes a window take a dropped folder (AcceptFolderDrops).
//
// It watches the window's drag and drop events from outside, so the window
// itself keeps its design. A drag is accepted only when it carries exactly
// one local folder; anything else is refused and the cursor shows so.
#pragma once

#include <QObject>
#include <string>

#include "gui/forms/backend.hpp"

class QEvent;
class QMimeData;
class QWidget;

namespace keldo::forms {

class FolderDrop : public QObject {
 public:
  // Makes `window` accept drops; the object is a child of `window`.
  FolderDrop(QWidget& window, FolderDropped dropped);
  ~FolderDrop() override;
  FolderDrop(const FolderDrop&) = delete;
  FolderDrop& operator=(const FolderDrop&) = delete;

  // The one local folder `data` carries, by the bytes of its name, or an
  // empty text.
  static std::string DroppedFolder(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  FolderDropped dropped_;
};

}  // namespace keldo::forms
