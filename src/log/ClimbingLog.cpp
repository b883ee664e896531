// Climbing log import (not built yet: finds no log).
#include "log/ClimbingLog.h"

int LoadClimbingLog(MapView& view)
{
    view.ClimbedDates.reset();
    return 0;
}
