// A folder with no row in the table.
#include <string>
