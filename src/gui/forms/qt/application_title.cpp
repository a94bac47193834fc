/*
 * Cuts an executable's path down to the first part of its file name and lowers the rest.
 */
#include "gui/forms/qt/application_title.hpp"

#include <algorithm>

namespace keldo::forms {

QString ApplicationTitle(const QString& executable_path) {
  // Without a separator lastIndexOf gives -1, so the name starts at 0.
  qsizetype name_start = executable_path.lastIndexOf(QLatin1Char('/')) + 1;
#ifdef _WIN32
  name_start = std::max(name_start, executable_path.lastIndexOf(QLatin1Char('\\')) + 1);
#endif
  QString name = executable_path.mid(name_start);
  const qsizetype period = name.indexOf(QLatin1Char('.'));
  if (period >= 0) name.truncate(period);
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

}  // namespace keldo::forms
