// The control's code climbing to the application above it, which leads
// back to the control's own header: one finding.
#include "gui/forms/qt/climbs.hpp"
#include "gui/forms/qt/above.hpp"
