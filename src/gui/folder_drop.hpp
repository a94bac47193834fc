// FolderDrop: a folder dropped onto a window becomes the data folder of the
// next runs (OpenDataFolder).
//
// It watches the window's drag and drop events from outside, so the window
// itself keeps its design. A drag is accepted only when it carries exactly
// one local folder; anything else is refused and the cursor shows so. A
// folder that cannot be entered goes to the failure display.
#pragma once

#include <QObject>
#include <string>

class QEvent;
class QMimeData;
class QWidget;

namespace keldo::gui {

class FolderDrop : public QObject {
 public:
  // Makes `window` accept drops; `window` must outlive this object.
  explicit FolderDrop(QWidget& window);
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
};

}  // namespace keldo::gui
