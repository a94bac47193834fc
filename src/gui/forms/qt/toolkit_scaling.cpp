#include "gui/forms/qt/toolkit_scaling.hpp"

#include <QByteArray>
#include <QtGlobal>

namespace keldo::forms {

void LeaveScalingToTheForms() {
  for (const char* asked : {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR",
                            "QT_SCREEN_SCALE_FACTORS", "QT_USE_PHYSICAL_DPI"}) {
    if (qEnvironmentVariableIsSet(asked)) return;
  }
  qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
}

}  // namespace keldo::forms
