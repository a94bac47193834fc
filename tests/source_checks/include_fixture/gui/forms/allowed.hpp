// Only what the table allows the forms layer.
#include <QWidget>
#include <string>
#include "gui/forms/allowed.hpp"
#include "keldo/errors.hpp"
#include "keldo/failure_text.hpp"
