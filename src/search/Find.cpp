// Find (not built yet: does nothing).
#include "search/Find.h"

void Find(MapView&) {}
void OnSearchTextChanged(MapView&) {}
void OnResultChosen(MapView&, int) {}
