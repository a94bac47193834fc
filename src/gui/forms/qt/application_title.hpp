// ApplicationTitle: the title the application takes from its executable.
//
// The title is the executable's file name (what follows the last directory
// separator), cut at its first period (the period dropped), with every
// character but the first in lower case; the first keeps its case. So
// "/usr/bin/TOOL.EXE" gives "Tool" and "my.tool.exe" gives "my". The whole
// path is used however long it is.
#pragma once

#include <QString>

namespace keldo::forms {

QString ApplicationTitle(const QString& executable_path);

}  // namespace keldo::forms
