// Web look-up (not built yet: does nothing).
#include "web/WebLookup.h"

void OpenWebLookup(MapView&, int, int) {}
