// Map-data building: the tiles of one 100 km square by the map-data builder, against GMT drawing
// the same square's coast to a raster at the same scale (25 m to the pixel, 4000 x 4000 pixels).
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

#include "Compare.h"

std::vector<CompareRow> CompareMkdata(const CompareOptions& options)
{
    CompareRow row;
    row.task = "mkdata square NN";
    row.peer = "gmt coast to PNG";
    if (options.mkdata.empty() || ::access(options.mkdata.c_str(), X_OK) != 0) {
        row.note = "not run: the map-data builder is not built yet";
        return {row};
    }
    row.note = "not run: not written yet";
    return {row};
}
