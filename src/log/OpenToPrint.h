// Open to Print: the stamped on-screen map or the climbed-hills relief map, opened for printing.
#pragma once
#include "map/MapView.h"

void OpenToPrint(MapView& view);
