// Open to Print (not built yet: does nothing).
#include "log/OpenToPrint.h"

void OpenToPrint(MapView&) {}
