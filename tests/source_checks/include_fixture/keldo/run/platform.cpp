// The run on the system's own calls.
#include <vector>
#include <emmintrin.h>
#include <unistd.h>
#include "keldo/io/file_system.hpp"
