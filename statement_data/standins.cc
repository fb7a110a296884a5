// Stand-ins for library functions whose real modules are not part of the
// build yet. A real module replaces them by deleting its stand-ins here.
#include "statement_data.h"
