// The application, above the control: it includes the control.
#pragma once
#include "gui/forms/qt/climbs.hpp"
