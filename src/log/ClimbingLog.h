// Import of the user's climbing log: the dates on which the hills were climbed.
#pragma once
#include "map/MapView.h"

// Reads the most recently accessed Downloads/mylogs*.csv of the user's profile into
// view.ClimbedDates (left absent when there is none) and returns the count of records read.
int LoadClimbingLog(MapView& view);
