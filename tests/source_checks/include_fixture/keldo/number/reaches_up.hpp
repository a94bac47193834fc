// A number form that reaches up into the run.
#include "keldo/errors.hpp"
#include "keldo/run/conversion_run.hpp"
