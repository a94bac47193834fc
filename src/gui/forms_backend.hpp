// The forms backend of this build, for the program's own code: Win32 on
// Windows, Qt Widgets elsewhere, with what every backend offers
// (gui/forms/backend.hpp).
#pragma once

#if defined(_WIN32)
#include "gui/forms/win32/application.hpp"
#include "gui/forms/win32/form.hpp"
#else
#include "gui/forms/qt/application.hpp"
#include "gui/forms/qt/form.hpp"
#endif
#include "gui/forms/backend.hpp"
