/*
 * Reads zoom-14 vector tiles from region folders, moves their features onto the National Grid and
 * writes one feature file per named 100 km square. RunOsmImport lists the tiles and the older fill
 * tiles, reads the rail lines, maps each tile to the squares its outline touches, adds squares
 * covered only by fill, an earlier run or rails, then starts worker threads. Workers claim squares
 * through an atomic counter in a shared RunState. Each square is built from the earlier file, its
 * tiles, the rails and the fill, then sorted, joined and written. The report, the progress stream
 * and the first error are touched only under the state's mutex.
 */
#include "ImportRun.h"

#include "OsmImport.h"
#include "RailLines.h"
#include "grid/BoundingBox.h"
#include "grid/NationalGrid.h"
#include "grid/Osgb.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The zoom of the tiles/<zoom> folder that is listed and of every TileId built here.
constexpr int kZoom = 14;
constexpr int kSquareSize = 100000;

// Accepts 1 to 6 ASCII digits only, so std::stoi can neither throw nor overflow. Names such as
// "12a" or "" are skipped by the callers.
bool ParseNumber(const std::string& text, int& out)
{
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    out = std::stoi(text);
    return true;
}

// The cell's square grown by margin on every side. For a false easting of 200000 and a margin m,
// it runs from 200000 - m to 300000 + m.
GridRect SquareRect(int cell, int margin)
{
    const double e = static_cast<double>(SquareFalseEastingMetres(cell));
    const double n = static_cast<double>(SquareFalseNorthingMetres(cell));
    return GridRect{e - margin, n - margin, e + kSquareSize + margin, n + kSquareSize + margin};
}

// Closed intervals: rectangles that only share an edge count as overlapping.
bool Overlaps(const GridRect& a, const GridRect& b)
{
    return a.west <= b.east && b.west <= a.east && a.south <= b.north && b.south <= a.north;
}

GridRect Bounds(const GridFeature& f)
{
    BoundingBox box;
    for (const auto& part : f.parts)
        for (const GridPoint& p : part)
            box.Add(p.east, p.north);
    return GridRect{box.west, box.south, box.east, box.north};
}

// The tile's outline on the grid (corners and edge middles), grown a little for the edges' bend.
bool TileBounds(const TileId& t, const COsgbTransform& grid, GridRect& out)
{
    std::vector<double> xs, ys;
    // Nine sample points (corners, edge middles and the centre) in tile-fraction coordinates,
    // converted to longitude and latitude and then to grid metres.
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
            double lon = 0, lat = 0;
            TileToLonLat(t, 1, u, v, lon, lat);
            xs.push_back(lon);
            ys.push_back(lat);
        }
    if (!grid.Transform(xs, ys))
        return false;
    // A throwaway feature so that Bounds can be reused; only its points are read, and its kind
    // plays no part.
    GridFeature f{OsmKind::Wood, 0, {{}}};
    for (size_t i = 0; i < xs.size(); ++i)
        f.parts[0].push_back(GridPoint{xs[i], ys[i]});
    out = Bounds(f);
    out.west -= 10, out.south -= 10, out.east += 10, out.north += 10;
    return true;
}

// One tile, its copies merged, on the grid and simplified. False (with why) for a damaged tile.
bool ImportTile(const TileId& id, const std::vector<std::string>& copies, const COsgbTransform& grid,
                const ImportOptions& options, std::vector<GridFeature>& out, std::string& why)
{
    std::vector<std::vector<TileFeature>> classified;
    uint32_t extent = 0;
    for (const std::string& path : copies) {
        std::string bytes;
        std::vector<MvtLayer> layers;
        if (!ReadWholeFile(path, bytes, why))
            return false;
        if (!DecodeMvt(bytes, ImportedLayers(), layers, why)) {
            why = path + ": " + why;
            return false;
        }
        for (const MvtLayer& l : layers) {
            // The first layer read sets the extent, and every later layer of every copy must match
            // it. The merge and the metre conversion below use that single value.
            if (extent != 0 && l.extent != extent) {
                why = path + ": its layers differ in extent";
                return false;
            }
            extent = l.extent;
        }
        classified.push_back(ClassifyTile(layers));
    }
    // A single copy is moved as it is; only two or more copies go through the merge.
    std::vector<TileFeature> merged = classified.size() == 1 ? std::move(classified[0]) : MergeTileCopies(classified);
    if (options.minArea > 0) {
        // minArea is in square metres and a tile unit is unit metres, so the limit in tile units
        // is minArea / unit². For example, unit 2 and minArea 400 give 100. A feature whose rings
        // all drop out is removed.
        const double unit = TileUnitMetres(id, extent);
        merged.erase(std::remove_if(merged.begin(), merged.end(),
                                    [&](TileFeature& f) { return !DropSmallRings(f, extent, options.minArea / (unit * unit)); }),
                     merged.end());
    }
    // A tile left with nothing is a success with an empty result, not a damaged tile.
    if (merged.empty()) {
        out.clear();
        return true;
    }
    if (!TileFeaturesToGrid(id, extent, merged, grid, out)) {
        why = "the transformation to the National Grid failed";
        return false;
    }
    // Areas use their own tolerance. A feature that SimplifyFeature reports as gone is removed.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](GridFeature& f) {
                                 const bool area = ShapeOf(f.kind) == OsmShape::Area;
                                 return !SimplifyFeature(f, area ? options.areaTolerance : options.tolerance);
                             }),
              out.end());
    return true;
}

using SquareTiles = std::map<int, std::vector<std::pair<int, int>>>;

// The work shared by all workers. The references point into RunOsmImport's locals, which outlive
// the joined threads. The mutex guards report, progress and error, and next is the index of the
// next square to claim.
struct RunState {
    const ImportOptions& options;
    const TileCopies& tiles;
    const TileCopies& fillTiles;
    const SquareTiles& fillBySquare;
    const std::vector<std::pair<int, std::vector<std::pair<int, int>>>>& squares;
    const std::vector<GridFeature>& rails;
    ImportReport& report;
    std::ostream& progress;
    std::mutex mutex;
    std::atomic<size_t> next{0};
    std::string error;
};

// Adds each kind's feature and point counts. When measure is set, it encodes each kind's features
// on their own and adds the size; a kind that fails to encode adds no bytes.
void AddCosts(const OsmSquare& square, bool measure, std::array<KindCost, kOsmKindCount>& kinds)
{
    std::array<OsmSquare, kOsmKindCount> byKind;
    for (const OsmFeature& f : square.features) {
        KindCost& c = kinds[static_cast<int>(f.kind)];
        ++c.features;
        for (const auto& part : f.parts)
            c.points += part.size();
        if (measure)
            byKind[static_cast<int>(f.kind)].features.push_back(f);
    }
    if (!measure)
        return;
    for (int k = 0; k < kOsmKindCount; ++k) {
        std::vector<uint8_t> bytes;
        std::string err;
        if (!byKind[k].features.empty() && EncodeOsmSquare(byKind[k], bytes, err))
            kinds[k].bytes += bytes.size();
    }
}

// The features of the tiles cut to the square's rectangle; damaged tiles are listed in skipped.
void SquareFeaturesOfTiles(const TileCopies& copies, const std::vector<std::pair<int, int>>& tiles,
                           const COsgbTransform& grid, const ImportOptions& options, const GridRect& rect,
                           std::vector<OsmFeature>& out, std::vector<std::string>& skipped)
{
    for (const auto& xy : tiles) {
        std::vector<GridFeature> features;
        std::string why;
        // A tile that fails is recorded in skipped and the square carries on without it.
        if (!ImportTile(TileId{kZoom, xy.first, xy.second}, copies.at(xy), grid, options, features, why)) {
            skipped.push_back(why);
            continue;
        }
        for (const GridFeature& f : features) {
            OsmFeature feature;
            if (ToSquareFeature(f, rect, feature))
                out.push_back(std::move(feature));
        }
    }
}

// Builds and writes one square; false (with state.error) when the file cannot be written.
bool RunSquare(RunState& state, const COsgbTransform& grid, int cell, const std::vector<std::pair<int, int>>& tiles)
{
    const GridRect rect = SquareRect(cell, kOsmSquareMargin);
    OsmSquare square;
    std::vector<std::string> skipped;
    // With onto set, the square starts from the earlier run's file. A missing earlier file is
    // fine, but one that exists and cannot be read stops the run.
    if (!state.options.onto.empty()) {
        const std::string earlier =
            (fs::path(state.options.onto) / OsmSquareFileName(g_SquareLetters[cell])).string();
        std::string err;
        std::error_code ec;
        if (fs::exists(earlier, ec) && !ReadOsmSquare(earlier, square, err)) {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.error = err;
            return false;
        }
    }
    SquareFeaturesOfTiles(state.tiles, tiles, grid, state.options, rect, square.features, skipped);
    // The cheap rectangle test comes first; ToSquareFeature then cuts the rail to the rectangle.
    for (const GridFeature& f : state.rails) {
        OsmFeature out;
        if (Overlaps(Bounds(f), rect) && ToSquareFeature(f, rect, out))
            square.features.push_back(std::move(out));
    }
    // The fill tiles are cut the same way and handed to FillFromOlder together with the square
    // already built.
    const auto fill = state.fillBySquare.find(cell);
    if (fill != state.fillBySquare.end()) {
        std::vector<OsmFeature> older;
        SquareFeaturesOfTiles(state.fillTiles, fill->second, grid, state.options, rect, older, skipped);
        FillFromOlder(square, older, rect);
    }
    // Sorted first so that the joins, and so the bytes, never depend on the order of work.
    SortSquare(square);
    JoinLines(square);
    // Sorted again after joining, so the order written out is settled as well.
    SortSquare(square);
    std::array<KindCost, kOsmKindCount> costs{};
    AddCosts(square, state.options.measure, costs);
    const std::string letters = g_SquareLetters[cell];
    const std::string path = (fs::path(state.options.outFolder) / OsmSquareFileName(letters)).string();
    std::string err;
    // An empty square writes no file, counts as written and reports 0 bytes.
    const bool written = square.features.empty() || WriteOsmSquare(path, square, err);
    std::error_code ec;
    const uint64_t size = square.features.empty() ? 0 : fs::file_size(path, ec);
    // The lock is held through all report updates and the progress line, so lines from different
    // workers do not interleave.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!written) {
        state.error = err;
        return false;
    }
    state.report.skipped.insert(state.report.skipped.end(), skipped.begin(), skipped.end());
    for (int k = 0; k < kOsmKindCount; ++k) {
        state.report.kinds[k].features += costs[k].features;
        state.report.kinds[k].points += costs[k].points;
        state.report.kinds[k].bytes += costs[k].bytes;
    }
    if (!square.features.empty()) {
        ++state.report.squares;
        state.report.bytes += size;
    }
    state.progress << letters << ": " << tiles.size() << " tiles, " << square.features.size() << " features, "
                   << size << " bytes" << std::endl;
    return true;
}

// Each worker builds its own transform instead of sharing one. It stops when the squares run out,
// when another worker has set an error, or when its own square fails.
void Worker(RunState& state)
{
    COsgbTransform grid;
    if (!grid.Valid()) {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.error = grid.Error();
        return;
    }
    for (;;) {
        // The atomic post-increment gives each index to exactly one worker.
        const size_t i = state.next++;
        if (i >= state.squares.size())
            return;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (!state.error.empty())
                return;
        }
        if (!RunSquare(state, grid, state.squares[i].first, state.squares[i].second))
            return;
    }
}

// The squares each tile touches (with the files' margin), for the squares asked for.
bool TilesBySquare(const TileCopies& tiles, const std::vector<std::string>& only, const COsgbTransform& grid,
                   std::map<int, std::vector<std::pair<int, int>>>& out, std::string& error)
{
    std::vector<int> cells;
    // The candidate cells: named squares only, narrowed to only when it is not empty.
    for (int cell = 0; cell < kSquareCells; ++cell) {
        const std::string letters = g_SquareLetters[cell];
        if (IsNamedSquare(letters) && (only.empty() || std::count(only.begin(), only.end(), letters) != 0))
            cells.push_back(cell);
    }
    for (const auto& entry : tiles) {
        GridRect bounds;
        if (!TileBounds(TileId{kZoom, entry.first.first, entry.first.second}, grid, bounds)) {
            error = "the transformation to the National Grid failed";
            return false;
        }
        // A tile is listed under every square its grown outline overlaps, so a tile near a border
        // feeds several squares.
        for (int cell : cells)
            if (Overlaps(bounds, SquareRect(cell, kOsmSquareMargin)))
                out[cell].push_back(entry.first);
    }
    return true;
}

} // namespace

// Walks region/tiles/14/<x>/<y>.pbf. Directories and files with non-numeric names or another
// extension are skipped. Regions are sorted by folder name, so the copies of a tile are listed in
// the same order whatever the order given. A listing error, held in ec, is checked once per
// region.
bool ListRegionTiles(const std::vector<std::string>& regions, TileCopies& out, std::string& error)
{
    out.clear();
    std::vector<std::string> sorted = regions;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return fs::path(a).filename() < fs::path(b).filename(); });
    for (const std::string& region : sorted) {
        const fs::path root = fs::path(region) / "tiles" / std::to_string(kZoom);
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            error = region + " holds no tiles/" + std::to_string(kZoom) + " folder";
            return false;
        }
        for (const auto& column : fs::directory_iterator(root, ec)) {
            int x = 0;
            if (!column.is_directory() || !ParseNumber(column.path().filename().string(), x))
                continue;
            for (const auto& file : fs::directory_iterator(column.path(), ec)) {
                int y = 0;
                if (file.path().extension() == ".pbf" && ParseNumber(file.path().stem().string(), y))
                    out[{x, y}].push_back(file.path().string());
            }
        }
        if (ec) {
            error = "cannot list " + root.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool RunOsmImport(const ImportOptions& options, ImportReport& report, std::string& error, std::ostream& progress)
{
    // Starts from an empty report, so counts from an earlier call do not carry over.
    report = ImportReport{};
    TileCopies tiles, fillTiles;
    if (!ListRegionTiles(options.regions, tiles, error) || !ListRegionTiles(options.fill, fillTiles, error))
        return false;
    report.tiles = tiles.size();
    for (const auto& entry : tiles) {
        report.tileFiles += entry.second.size();
        // Counts tiles found in more than one region.
        report.sharedTiles += entry.second.size() > 1 ? 1 : 0;
    }
    COsgbTransform grid;
    if (!grid.Valid()) {
        error = grid.Error();
        return false;
    }
    std::vector<GridFeature> rails;
    if (!options.railPath.empty()) {
        if (!ReadRailLines(options.railPath, grid, rails, error))
            return false;
        // Rails are simplified once here, before any worker runs, and are then only read.
        for (GridFeature& f : rails)
            SimplifyFeature(f, options.tolerance);
    }
    SquareTiles bySquare, fillBySquare;
    if (!TilesBySquare(tiles, options.only, grid, bySquare, error) ||
        !TilesBySquare(fillTiles, options.only, grid, fillBySquare, error))
        return false;
    // Squares that only the older snapshot, or only an earlier run, covers still get their file.
    for (const auto& entry : fillBySquare)
        bySquare[entry.first];
    if (!options.onto.empty()) {
        for (int cell = 0; cell < kSquareCells; ++cell) {
            const std::string letters = g_SquareLetters[cell];
            std::error_code ec;
            if (IsNamedSquare(letters) &&
                (options.only.empty() || std::count(options.only.begin(), options.only.end(), letters) != 0) &&
                fs::exists(fs::path(options.onto) / OsmSquareFileName(letters), ec))
                bySquare[cell];
        }
    }
    // Squares with railways but no tiles still get their file.
    for (int cell = 0; cell < kSquareCells; ++cell) {
        const std::string letters = g_SquareLetters[cell];
        if (!IsNamedSquare(letters) || (!options.only.empty() && std::count(options.only.begin(), options.only.end(), letters) == 0))
            continue;
        for (const GridFeature& f : rails)
            if (Overlaps(Bounds(f), SquareRect(cell, kOsmSquareMargin))) {
                bySquare[cell];
                break;
            }
    }
    std::error_code ec;
    fs::create_directories(options.outFolder, ec);
    if (ec) {
        error = "cannot make " + options.outFolder + ": " + ec.message();
        return false;
    }
    // The largest squares first, so that two workers finish together.
    std::vector<std::pair<int, std::vector<std::pair<int, int>>>> squares(bySquare.begin(), bySquare.end());
    // Stable, so squares with the same number of tiles keep their cell order.
    std::stable_sort(squares.begin(), squares.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    RunState state{options, tiles, fillTiles, fillBySquare, squares, rails, report, progress, {}, {}, {}};
    std::vector<std::thread> workers;
    // At least one worker runs even when threads is zero or negative.
    for (int i = 0; i < std::max(1, options.threads); ++i)
        workers.emplace_back(Worker, std::ref(state));
    for (std::thread& t : workers)
        t.join();
    // The error is read without the lock because every worker has already been joined.
    if (!state.error.empty()) {
        error = state.error;
        return false;
    }
    return true;
}
