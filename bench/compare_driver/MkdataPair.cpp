// Map-data building: the tiles of one 100 km square by the map-data builder, against GMT drawing
// the same square's coast, lakes and rivers to a raster at the same scale (25 m to the pixel,
// 4000 x 4000 pixels) in a transverse Mercator projection on the National Grid's ellipsoid.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "Compare.h"

namespace {

// The bytes of every tile the builder wrote for the square.
std::vector<std::string> TileFiles(const std::string& folder)
{
    std::vector<std::string> paths;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return paths;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tif") == 0)
            paths.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    return paths;
}

} // namespace

std::vector<CompareRow> CompareMkdata(const CompareOptions& options)
{
    CompareRow row;
    row.task = "mkdata square NN, tiles";
    row.peer = "gmt coast to PNG";
    if (options.mkdata.empty() || ::access(options.mkdata.c_str(), X_OK) != 0) {
        row.note = "not run: the map-data builder is not built yet";
        return {row};
    }
    if (!HaveProgram("gmt")) {
        row.note = "not run: gmt not found";
        return {row};
    }
    // A data folder holding NN, its relief map and documents, kept between comparisons: each timed
    // run takes NN's tiles away, and the builder makes exactly those again.
    const std::string out = options.mkdataCache.empty() ? options.work + "/mkdata/data" : options.mkdataCache;
    const std::string tiles = out + "/10kSquaresOutput";
    const std::string gmtFolder = options.work + "/mkdata/gmt";
    const std::string ourLog = options.work + "/mkdata/mkdata.log";
    MakeFolders(out);
    MakeFolders(gmtFolder);
    const std::vector<std::string> ours = {options.mkdata, "--only", "NN", "--out", out};
    if (RunProgram(ours, ourLog) != 0)
        throw std::runtime_error("brackwold-mkdata failed: " + ReadWholeFile(ourLog));
    ::setenv("GMT_SESSION_NAME", "brackwold-compare", 1);

    // NN is eastings 200 to 300 km, northings 700 to 800 km: relative to the projection's origin
    // (2 W, 49 N; false easting 400 km, false northing -100 km) x -200 to -100 km, y 800 to 900 km.
    // 40 inches at 100 dots to the inch: 4000 pixels for 100 km.
    const std::string gmtScript =
        "cd '" + gmtFolder + "' && rm -f nn.png && gmt begin nn png E100 && "
        "gmt coast -R-200000/-100000/800000/900000+ue -JT-2/49/40i -Df -Gtan -Sskyblue -W0.25p -Ia/0.25p,blue "
        "--PROJ_ELLIPSOID=Airy --PROJ_SCALE_FACTOR=0.9996012717 && gmt end && test -s nn.png";
    const std::vector<std::string> gmt = {"bash", "-c", gmtScript};

    const int runs = options.quick ? 1 : 3;
    std::vector<double> oursTimes, oursCpu, peerTimes, peerCpu, floorTimes;
    for (int run = 0; run < runs; ++run) {
        auto timeOurs = [&] {
            for (const std::string& path : TileFiles(tiles))
                if (path.find("/NN_") != std::string::npos)
                    ::unlink(path.c_str());
            double cpu = 0;
            const auto start = CompareClock::now();
            if (RunProgram(ours, ourLog, &cpu) != 0)
                throw std::runtime_error("brackwold-mkdata failed: " + ReadWholeFile(ourLog));
            oursTimes.push_back(MillisecondsSince(start));
            oursCpu.push_back(cpu);
            if (ReadWholeFile(ourLog).find("relief") != std::string::npos)
                throw std::runtime_error("brackwold-mkdata made more than NN's tiles: " + ReadWholeFile(ourLog));
        };
        auto timePeer = [&] {
            double cpu = 0;
            const auto start = CompareClock::now();
            if (RunProgram(gmt, "/dev/null", &cpu) != 0)
                throw std::runtime_error("gmt coast failed");
            peerTimes.push_back(MillisecondsSince(start));
            peerCpu.push_back(cpu);
        };
        if (run % 2 == 0) {
            timeOurs();
            timePeer();
        } else {
            timePeer();
            timeOurs();
        }
        // The floor: writing as many bytes, in as many files, as the builder's tiles.
        std::vector<std::string> bytes;
        for (const std::string& path : TileFiles(tiles))
            if (path.find("/NN_") != std::string::npos)
                bytes.push_back(ReadWholeFile(path));
        MakeFolders(options.work + "/mkdata/floor");
        const auto start = CompareClock::now();
        for (size_t i = 0; i < bytes.size(); ++i)
            WriteWholeFile(options.work + "/mkdata/floor/" + std::to_string(i) + ".tif", bytes[i]);
        floorTimes.push_back(MillisecondsSince(start));
    }

    row.ours = Median(oursTimes);
    row.peerTime = Median(peerTimes);
    row.floor = Median(floorTimes);
    row.oursCpu = Median(oursCpu);
    row.runs = runs;
    char note[300];
    std::snprintf(note, sizeof note,
                  "100 tiles of 400 x 400 against one 4000 x 4000 picture; gmt in processor time (with the "
                  "programs it runs): %.0f ms; floor: writing the tiles' bytes",
                  Median(peerCpu));
    row.note = note;
    return {row};
}
