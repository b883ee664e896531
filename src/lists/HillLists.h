// The hill lists (the 53 classes of the hill table): their names, who belongs to them, how far the
// climbing log has got through each, and the export of a list's hills as GPX waypoints or CSV.
// Shared by the window and the command-line companion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/HillTable.h"

// A choice of hills to show: every hill, no hill, or one of the lists 0 to kClassCount - 1.
constexpr int kAllHills = -1;
constexpr int kNoHills = -2;
inline const char* const kAllHillsName = "All hills";

// The list's name as the hill description names its class ("Munro", "Wainwright", ...), or
// "All hills" for kAllHills; empty for anything else.
std::string HillListName(int list);

// The list named by name: a list's name, "All hills" or "all" (kAllHills), case and surrounding
// blanks ignored. False when no list has that name.
bool FindHillList(const std::string& name, int& list);

// Every list's name in class order, joined by separator (for messages about an unknown name).
std::string HillListNames(const char* separator);

// Whether the hill belongs to the list (every hill belongs to kAllHills, none to kNoHills).
bool InHillList(const HillRecord& hill, int list);

// The date the hill was climbed (yyyymmdd), or 0: no log, no entry for its number, or not climbed.
int32_t ClimbDate(const HillRecord& hill, const std::vector<int32_t>* climbedDates);

// A date as the log gives it, yyyymmdd, written "2019-05-12"; a number that is no such date is
// written as it is; 0 is written as nothing.
std::string ClimbDateText(int32_t date);

struct ListProgress {
    int32_t hills = 0;     // hills on the list
    int32_t climbed = 0;   // of these, climbed
    int32_t latest = 0;    // the latest date climbed (yyyymmdd), 0 when none
};

// Progress through every list, indexed by class position, over a sentinel-ended table. A hill on
// several lists counts on each.
std::vector<ListProgress> HillListProgress(const HillRecord* hills, const std::vector<int32_t>* climbedDates);
inline std::vector<ListProgress> HillListProgress(const std::vector<int32_t>* climbedDates)
{
    return HillListProgress(g_Hills, climbedDates);
}

// Progress through one list, or through every hill for kAllHills (no hill for kNoHills).
ListProgress HillListProgress(const HillRecord* hills, int list, const std::vector<int32_t>* climbedDates);

// Which of a list's hills to export.
enum class ClimbFilter { All, Climbed, Unclimbed };

// The list's hills that pass the filter, in table order.
std::vector<const HillRecord*> HillsToExport(const HillRecord* hills, int list, ClimbFilter filter,
                                             const std::vector<int32_t>* climbedDates);

// CSV: a header line, then one line per hill: number, name, metres, six-figure reference, date
// climbed (empty when not). Fields holding a comma, a quote or a line end are quoted.
std::string HillsCsv(const std::vector<const HillRecord*>& hills, const std::vector<int32_t>* climbedDates);

// GPX 1.1: one waypoint per hill at its summit's WGS 84 latitude and longitude, with its height,
// name, and a description giving its ten-figure reference, its lists and the date climbed.
// title names the file's content. False (with error set) when the coordinates cannot be computed.
bool HillsGpx(const std::vector<const HillRecord*>& hills, const std::vector<int32_t>* climbedDates,
              const std::string& title, std::string& gpx, std::string& error);

// The WGS 84 longitude and latitude of each hill's ten-figure reference, in degrees.
bool HillLongitudesLatitudes(const std::vector<const HillRecord*>& hills, std::vector<double>& longitudes,
                             std::vector<double>& latitudes, std::string& error);

// A hill's summit in full National Grid metres from its ten-figure reference; false when the
// reference is malformed.
bool SummitMetres(const HillRecord& hill, int64_t& easting, int64_t& northing);
