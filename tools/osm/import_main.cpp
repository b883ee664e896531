// brackwold-osm-import: remakes the OpenStreetMap extract data/osm/ from the regions' vector
// tiles and the railway lines. Run by hand when the extract is regenerated (see
// data/osm/README.md); never installed.
#include "ImportRun.h"
#include "LandmarkImport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace {

// Printed to standard error whenever an argument is not recognised, a flag that needs a value is
// the last argument, or the import lacks its required options.
const char kUsage[] =
    "usage: brackwold-osm-import --out DIR [--rail FILE.gpkg] [--only SQUARES] [--threads N]\n"
    "                            [--tolerance M] [--area-tolerance M] [--min-area M2] [--measure]\n"
    "                            [--fill DIR]... [--onto DIR] REGION...\n"
    "       brackwold-osm-import --landmarks FILE REGION...\n"
    "  REGION        a folder holding tiles/14/X/Y.pbf (a region's unpacked vector tiles), or\n"
    "                --regions-in DIR for every such folder inside DIR\n"
    "  --out DIR     where the square files go (data/osm)\n"
    "  --rail FILE   the railway lines (rail-map/CleanedSimplifiedTracks.gpkg)\n"
    "  --only A,B    only these 100 km squares\n"
    "  --threads N   workers (default 2)\n"
    "  --tolerance M simplification of lines in metres (default 2)\n"
    "  --area-tolerance M   simplification of areas in metres (default 2)\n"
    "  --min-area M2 areas (and holes) smaller than this many square metres left out (default 0)\n"
    "  --measure     also report each kind's compressed size alone\n"
    "  --fill DIR    a folder like a REGION's of an older snapshot, drawn on only where the\n"
    "                regions' lines have nothing (cells of 100 m); may be given again\n"
    "  --onto DIR    start each square from its file in DIR (an earlier run's extract, railways\n"
    "                included) instead of the regions' tiles; no REGION is needed then\n"
    "  --landmarks FILE  write the walker's landmarks of the regions' tiles (named waters,\n"
    "                stations, car parks, huts, passes, waterfalls, localities) to FILE instead\n";

// Splits on commas and drops empty items. For example, "NY,,SD," gives {"NY", "SD"} and an empty
// string gives an empty list.
std::vector<std::string> SplitComma(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// Prints one row per kind, in enum order from 0 to kOsmKindCount - 1. The "bytes alone" column is
// added to the header and to every row only when measure is set, so the columns stay aligned
// either way.
void PrintReport(const ImportReport& r, bool measure)
{
    std::cout << "tiles " << r.tiles << " (files " << r.tileFiles << ", merged from two regions or more "
              << r.sharedTiles << "), squares " << r.squares << ", bytes " << r.bytes << "\n";
    std::cout << std::left << std::setw(12) << "kind" << std::right << std::setw(10) << "features" << std::setw(12)
              << "points";
    if (measure)
        std::cout << std::setw(12) << "bytes alone";
    std::cout << "\n";
    for (int k = 0; k < kOsmKindCount; ++k) {
        const KindCost& c = r.kinds[k];
        std::cout << std::left << std::setw(12) << OsmKindName(static_cast<OsmKind>(k)) << std::right
                  << std::setw(10) << c.features << std::setw(12) << c.points;
        if (measure)
            std::cout << std::setw(12) << c.bytes;
        std::cout << "\n";
    }
    for (const std::string& s : r.skipped)
        std::cout << "skipped a damaged tile: " << s << "\n";
}

// Returns 1 after printing the error when the landmark run fails. Otherwise it prints the count
// for each kind, their sum under "all", and each skipped damaged tile; damaged tiles do not fail
// the run.
int RunLandmarks(const std::vector<std::string>& regions, const std::string& path)
{
    LandmarkReport report;
    std::string error;
    if (!RunLandmarkImport(regions, path, report, error, std::cerr)) {
        std::cerr << "brackwold-osm-import: " << error << "\n";
        return 1;
    }
    std::cout << "tiles " << report.tiles << " (files " << report.tileFiles << "), bytes " << report.bytes << "\n";
    size_t total = 0;
    for (int k = 0; k < kLandmarkKindCount; ++k) {
        std::cout << std::left << std::setw(12) << LandmarkKindWord(static_cast<LandmarkKind>(k)) << std::right
                  << std::setw(10) << report.kinds[static_cast<size_t>(k)] << "\n";
        total += report.kinds[static_cast<size_t>(k)];
    }
    std::cout << std::left << std::setw(12) << "all" << std::right << std::setw(10) << total << "\n";
    for (const std::string& s : report.skipped)
        std::cout << "skipped a damaged tile: " << s << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ImportOptions o;
    std::string landmarks;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument only if there is one. When a flag comes last, this returns
        // false, every branch fails, and the flag reaches the final else, which prints the usage
        // and exits with 2.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--out" && value(v)) {
            o.outFolder = v;
        } else if (a == "--rail" && value(v)) {
            o.railPath = v;
        } else if (a == "--only" && value(v)) {
            o.only = SplitComma(v);
        } else if (a == "--threads" && value(v)) {
            // std::atoi and std::atof give 0 for text that does not begin with a number, so
            // "--threads x" sets threads to 0.
            o.threads = std::atoi(v.c_str());
        } else if (a == "--tolerance" && value(v)) {
            o.tolerance = std::atof(v.c_str());
        } else if (a == "--area-tolerance" && value(v)) {
            o.areaTolerance = std::atof(v.c_str());
        } else if (a == "--min-area" && value(v)) {
            o.minArea = std::atof(v.c_str());
        } else if (a == "--fill" && value(v)) {
            o.fill.push_back(v);
        } else if (a == "--onto" && value(v)) {
            o.onto = v;
        } else if (a == "--landmarks" && value(v)) {
            landmarks = v;
        } else if (a == "--measure") {
            o.measure = true;
        } else if (a == "--regions-in" && value(v)) {
            // Adds every entry of the folder that has a tiles subfolder, in the order the
            // directory listing yields them. The error code reports a folder that cannot be
            // opened, and that case exits with 2.
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(v, ec))
                if (std::filesystem::is_directory(e.path() / "tiles"))
                    o.regions.push_back(e.path().string());
            if (ec) {
                std::cerr << "brackwold-osm-import: cannot list " << v << ": " << ec.message() << "\n";
                return 2;
            }
        } else if (!a.empty() && a[0] != '-') {
            o.regions.push_back(a);
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // --landmarks takes over when regions are given: it writes only the landmark table, and --out
    // and the other import options are ignored. Without regions, the run goes on to the import
    // checks below.
    if (!landmarks.empty() && !o.regions.empty())
        return RunLandmarks(o.regions, landmarks);
    // The import needs an output folder and at least one source, either regions or an earlier
    // extract given by --onto.
    if (o.outFolder.empty() || (o.regions.empty() && o.onto.empty())) {
        std::cerr << kUsage;
        return 2;
    }
    ImportReport report;
    std::string error;
    // The program exits with 2 for a usage error, 1 for a failed run and 0 for success. The report
    // is printed only on success.
    if (!RunOsmImport(o, report, error, std::cerr)) {
        std::cerr << "brackwold-osm-import: " << error << "\n";
        return 1;
    }
    PrintReport(report, o.measure);
    return 0;
}
