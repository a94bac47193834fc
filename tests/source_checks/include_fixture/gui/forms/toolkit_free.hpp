// The toolkit-free forms layer including the toolkit: one finding.
#include <QString>
#include <string>
#include "keldo/errors.hpp"
