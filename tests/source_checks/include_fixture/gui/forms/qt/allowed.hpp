// Only what the table allows the Qt backend of the forms layer.
#include <QWidget>
#include <string>
#include "gui/forms/qt/allowed.hpp"
#include "gui/forms/toolkit_free.hpp"
#include "keldo/errors.hpp"
#include "keldo/failure_text.hpp"
