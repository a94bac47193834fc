// The run on the system's own calls.
#include <emmintrin.h>
#include <unistd.h>
#include <vector>
#include "keldo/io/file_system.hpp"
