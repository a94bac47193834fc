// One backend reaching into the other, past the toolkit-free headers: one
// finding.
#include "gui/forms/win32/form.hpp"
