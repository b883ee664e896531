// A point in full National Grid metres.
#pragma once

struct GridMetres {
    double easting = 0;
    double northing = 0;
};
