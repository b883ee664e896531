// The live map's vector layers against Mapnik: one view (Langdale, NY 28 06, at 6.25 m a pixel,
// 1920 x 905) of the data folder's OpenStreetMap extract. Both sides draw the same features (the
// ones our renderer picks for the view, exported as GeoJSON): woods, wetland, industrial and
// built-up land as tones multiplied into a plain land ground, lakes, streams and rivers, tracks,
// paths, roads with their casings, railways, car parks and stations, antialiased, with the same
// widths, colours and dashes; no shading, contours, grid or labels on either side. Ours is the
// renderer's own stage (picking the view's features and drawing them), run as the window runs it
// for new ground: in two bands on two cores. Its time on one core is given beside. Mapnik's is
// mapnik.render in a Python process kept running, timed inside it, its datasources read before.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Compare.h"

#if BRACKWOLD_COMPARE_MAPNIK
#include <QImage>
#include <cstring>
#include <filesystem>
#include <thread>

#include "OsmExtract.h"
#include "render/DetailFolder.h"
#include "render/OsmLayers.h"
#include "render/SquareRenderer.h"
#include "render/Style.h"

namespace {

// The view is centred on 328,000 m east and 506,000 m north, at 6.25 m a pixel. It spans 1920 ×
// 6.25 = 12,000 m across and 905 × 6.25 = 5,656.25 m down.
constexpr double kEast = 328000, kNorth = 506000, kScale = 6.25;
constexpr int kWidth = 1920, kHeight = 905;

// The British National Grid, the same on the map and its layers: Mapnik transforms nothing.
const char* const kGridSrs = "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 "
                             "+ellps=airy +units=m +no_defs";

// Only the low 24 bits are kept, so 0xFF336699 becomes "#336699". The eight-byte buffer holds the
// "#", six digits and the terminator.
std::string Hex(uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

// Widths, dash lengths and the view's bounds are all written with three decimals.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Each point becomes an [east,north] pair. With close set, the first point is repeated at the end
// unless the ring already ends on it, because a GeoJSON polygon ring must end where it starts.
// Empty points give "[]".
std::string Ring(const std::vector<OsmPoint>& points, bool close)
{
    std::string out = "[";
    for (size_t i = 0; i < points.size(); ++i)
        out += (i ? ",[" : "[") + std::to_string(points[i].east) + "," + std::to_string(points[i].north) + "]";
    if (close && !points.empty() && points.front() != points.back())
        out += ",[" + std::to_string(points.front().east) + "," + std::to_string(points.front().north) + "]";
    return out + "]";
}

std::string FeatureJson(const OsmFeature& f)
{
    // Callers must pass a feature whose first part holds at least one point, since a Point takes
    // that part's first point; Collection filters out features that break this. Each part of an
    // area becomes one ring of a single Polygon, and each part of a line becomes one line of a
    // MultiLineString.
    const OsmShape shape = ShapeOf(f.kind);
    std::string geometry;
    if (shape == OsmShape::Point) {
        const OsmPoint& p = f.parts.front().front();
        geometry = R"({"type":"Point","coordinates":[)" + std::to_string(p.east) + "," + std::to_string(p.north) + "]}";
    } else {
        std::string parts;
        for (const auto& part : f.parts)
            parts += (parts.empty() ? "" : ",") + Ring(part, shape == OsmShape::Area);
        geometry = std::string(R"({"type":")") + (shape == OsmShape::Area ? "Polygon" : "MultiLineString") +
                   R"(","coordinates":[)" + parts + "]}";
    }
    // The bridge, tunnel and intermittent flags become 0 or 1 properties, which the style's
    // filters test with "[tunnel]=0" and similar.
    return R"({"type":"Feature","properties":{"kind":")" + std::string(OsmKindName(f.kind)) +
           R"(","bridge":)" + std::to_string((f.flags & kOsmBridge) ? 1 : 0) + R"(,"tunnel":)" +
           std::to_string((f.flags & kOsmTunnel) ? 1 : 0) + R"(,"intermittent":)" +
           std::to_string((f.flags & kOsmIntermittent) ? 1 : 0) + R"(},"geometry":)" + geometry + "}";
}

// The features of these kinds in this order (the order each side draws them in), as GeoJSON.
std::string Collection(const OsmSquare& shown, const std::vector<OsmKind>& kinds, int& count)
{
    // count is only added to here, never reset, so the caller sets it to 0 first.
    std::string out = R"({"type":"FeatureCollection","features":[)";
    bool first = true;
    // Kinds form the outer loop, so features come out grouped in the order of kinds. The whole
    // feature list is walked once for each kind.
    for (OsmKind kind : kinds) {
        for (const OsmFeature& f : shown.features) {
            // Features with no parts, or an empty first part, are skipped and not counted.
            if (f.kind != kind || f.parts.empty() || f.parts.front().empty())
                continue;
            out += (first ? "" : ",\n") + FeatureJson(f);
            first = false;
            ++count;
        }
    }
    return out + "]}\n";
}

// Water comes last among the areas, so lakes are painted over the multiplied tones.
const std::vector<OsmKind> kAreaOrder = {OsmKind::Wood, OsmKind::Wetland, OsmKind::Industrial, OsmKind::BuiltUp,
                                         OsmKind::Water};
const std::vector<OsmKind> kWaterOrder = {OsmKind::Drain, OsmKind::Stream, OsmKind::Canal, OsmKind::River};
// The order runs from steps to motorways and then rail, so larger ways are drawn over smaller
// ones, and railways over all.
const std::vector<OsmKind> kWayOrder = {OsmKind::Steps,   OsmKind::Path,      OsmKind::Bridleway, OsmKind::Track,
                                        OsmKind::Service, OsmKind::Minor,     OsmKind::Tertiary,  OsmKind::Secondary,
                                        OsmKind::Primary, OsmKind::Trunk,     OsmKind::Motorway,  OsmKind::Rail};

// This builds a filter such as "[kind]='x' and [tunnel]=0", where more adds any further test after
// the kind test.
std::string Filter(OsmKind kind, const std::string& more = "")
{
    return "<Filter>[kind]='" + std::string(OsmKindName(kind)) + "'" + more + "</Filter>";
}

// Dash lengths are given as multiples of the line's width. For example, a dash list of {3, 2} at
// width 1.5 becomes "4.500,3.000".
std::string LineRule(OsmKind kind, const std::string& more, double width, uint32_t colour,
                     const std::vector<double>& dashes)
{
    std::string dash;
    for (size_t i = 0; i < dashes.size(); ++i)
        dash += (i ? "," : "") + Number(dashes[i] * width);
    return "<Rule>" + Filter(kind, more) + "<LineSymbolizer stroke=\"" + Hex(colour) + "\" stroke-width=\"" +
           Number(width) + "\"" + (dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\"") +
           " stroke-linecap=\"round\" stroke-linejoin=\"round\"/></Rule>\n";
}

// The Mapnik style: our colours, widths and dashes at the view's scale (OsmViewLineStyle).
std::string StyleXml(const std::string& folder)
{
    std::string areas, waters, casings, fills, points;
    const std::pair<OsmKind, uint32_t> tones[] = {{OsmKind::Wood, OsmStyle::kWoodTone},
                                                  {OsmKind::Wetland, OsmStyle::kWetlandTone},
                                                  {OsmKind::Industrial, OsmStyle::kIndustrialTone},
                                                  {OsmKind::BuiltUp, OsmStyle::kBuiltUpTone}};
    // The four land-use tones use comp-op multiply, so where areas overlap their tones darken each
    // other over the land ground.
    for (const auto& [kind, tone] : tones)
        areas += "<Rule>" + Filter(kind) + "<PolygonSymbolizer fill=\"" + Hex(tone) + "\" comp-op=\"multiply\"/></Rule>\n";
    areas += "<Rule>" + Filter(OsmKind::Water) + "<PolygonSymbolizer fill=\"" + Hex(Style::kLake) + "\"/></Rule>\n";
    for (OsmKind kind : kWaterOrder) {
        // Each waterway kind gets up to two rules, one for intermittent 0 and one for 1, because
        // OsmViewLineStyle may style the two cases differently. A width of 0 or less means the
        // case is not drawn at this scale, so it gets no rule.
        for (uint8_t flags : {uint8_t(0), kOsmIntermittent}) {
            const LineStyle s = OsmViewLineStyle(kind, flags, kScale);
            if (s.width > 0)
                waters += LineRule(kind, std::string(" and [intermittent]=") + (flags ? "1" : "0"), s.width, s.colour,
                                   s.dashes);
        }
    }
    for (OsmKind kind : kWayOrder) {
        const LineStyle s = OsmViewLineStyle(kind, 0, kScale);
        if (s.width <= 0)
            continue;
        // Casings have a style of their own that the ways layer lists before fills. Every casing
        // is therefore drawn under every fill, not just under its own road.
        if (s.casingWidth > 0)
            casings += LineRule(kind, " and [tunnel]=0", s.casingWidth, s.casing, {});
        fills += LineRule(kind, " and [tunnel]=0", s.width, s.colour, s.dashes);
        // A tunnel is drawn at half the width, but never under 1 pixel. It uses the casing colour
        // if there is one, or else the fill colour, with dashes of 3 and 2 times that width.
        fills += LineRule(kind, " and [tunnel]=1", std::max(1.0, s.width / 2), s.casingWidth > 0 ? s.casing : s.colour,
                          {3, 2});
    }
    // Car parks are 7-pixel squares and stations are 5-pixel circles with a black outline.
    // allow-overlap keeps Mapnik from dropping markers that touch.
    points += "<Rule>" + Filter(OsmKind::Parking) + "<MarkersSymbolizer marker-type=\"rectangle\" width=\"7\" height=\"7\" fill=\"" +
              Hex(OsmStyle::kParking) + "\" stroke-width=\"0\" allow-overlap=\"true\"/></Rule>\n";
    points += "<Rule>" + Filter(OsmKind::Station) + "<MarkersSymbolizer marker-type=\"ellipse\" width=\"5\" height=\"5\" fill=\"" +
              Hex(OsmStyle::kStation) + "\" stroke=\"#000000\" stroke-width=\"1\" allow-overlap=\"true\"/></Rule>\n";
    auto style = [](const char* name, const std::string& rules) {
        return std::string("<Style name=\"") + name + "\">\n" + rules + "</Style>\n";
    };
    // Each layer is in the grid SRS and reads its GeoJSON file from the work folder, with its
    // styles applied in the order given.
    auto layer = [&](const char* name, const char* file, std::vector<const char*> styles) {
        std::string out = std::string("<Layer name=\"") + name + "\" srs=\"" + kGridSrs + "\">\n";
        for (const char* s : styles)
            out += std::string("<StyleName>") + s + "</StyleName>\n";
        return out + "<Datasource><Parameter name=\"type\">geojson</Parameter><Parameter name=\"file\">" + folder +
               "/" + file + "</Parameter></Datasource>\n</Layer>\n";
    };
    // The map's background is the land colour. The order of the layers (areas, waters, ways,
    // points) is the order in which Mapnik draws them.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Map srs=\"" + std::string(kGridSrs) +
           "\" background-color=\"" + Hex(Style::kLand) + "\">\n" + style("areas", areas) + style("waters", waters) +
           style("casings", casings) + style("fills", fills) + style("points", points) +
           layer("areas", "areas.geojson", {"areas"}) + layer("waters", "waters.geojson", {"waters"}) +
           layer("ways", "ways.geojson", {"casings", "fills"}) + layer("points", "points.geojson", {"points"}) +
           "</Map>\n";
}

// Our side's stages, milliseconds a drawing: picking the view's features, the areas, the
// waterways (with the shorelines' rivers, none here), the roads, tracks, paths and railways.
struct OurStages {
    std::vector<double> picking, areas, waterways, ways;
};

// Ours on one core: the renderer's picking of the view's features and its stages that draw them,
// as its DrawOsmLayers runs them.
void DrawOurs(const OsmSquare& whole, const RenderView& view, QImage& image, OurStages* stages = nullptr)
{
    // The image is made again only when its size is wrong, so repeated runs draw into the same
    // buffer.
    if (image.width() != view.width || image.height() != view.height)
        image = QImage(view.width, view.height, QImage::Format_RGB32);
    // The alpha byte is forced to opaque before the land colour fills the picture.
    image.fill(QColor::fromRgb(0xFF000000u | Style::kLand));
    const OsmView at = ViewOf(view);
    auto start = CompareClock::now();
    // Each lap records the time since the previous lap, or since the start, and restarts the
    // clock. With stages null it still restarts the clock but records nothing.
    auto lap = [&](std::vector<double>& into) {
        if (stages != nullptr)
            into.push_back(MillisecondsSince(start));
        start = CompareClock::now();
    };
    OurStages unused;
    // When no stages are wanted, laps write into a local sink, so the code below needs no null
    // tests.
    OurStages& s = stages != nullptr ? *stages : unused;
    // The picking of the view's features from the whole square is part of each timed drawing.
    const OsmSquare shown = OsmInView(whole, at, view.width, view.height);
    lap(s.picking);
    DrawOsmAreas(shown, at, OsmScale::View, image, {Style::kSea, Style::kLake});
    lap(s.areas);
    // The shoreline rivers are drawn from the whole square, and their time counts towards the
    // waterways stage.
    CSquareRenderer::DrawShorelineRivers(view, CSquareRenderer::InView{}, &whole, image);
    DrawOsmWaterways(shown, at, OsmScale::View, image);
    lap(s.waterways);
    DrawOsmWays(shown, at, OsmScale::View, image);
    lap(s.ways);
}

// Ours as the window draws new ground: the view in two bands, each drawn as above on a core of
// its own (the ground drawer's way), the bands then laid into the one picture.
struct TwoBands {
    RenderView view[2];
    QImage image[2];
};

TwoBands BandsOf(const RenderView& view)
{
    TwoBands b;
    // The upper band takes the rounded-down half. At 905 rows that is 452, which leaves 453 rows
    // for the lower band, starting 452 rows lower.
    const int upper = view.height / 2;
    b.view[0] = view;
    b.view[0].height = upper;
    b.view[1] = view;
    b.view[1].top = view.top + upper;
    b.view[1].height = view.height - upper;
    return b;
}

void DrawOursInTwoBands(const OsmSquare& whole, const RenderView& view, TwoBands& bands, QImage& image)
{
    // The lower band is drawn on a new thread while this thread draws the upper band. Each band
    // has its own view and image, and whole is only read.
    std::thread lower([&] { DrawOurs(whole, bands.view[1], bands.image[1]); });
    DrawOurs(whole, bands.view[0], bands.image[0]);
    lower.join();
    if (image.width() != view.width || image.height() != view.height)
        image = QImage(view.width, view.height, QImage::Format_RGB32);
    for (int b = 0; b < 2; ++b) {
        // The offset is 0 for the upper band and 452 for the lower one, counted from the top of
        // the full view.
        const int top = bands.view[b].top - view.top;
        // Each row copies width × 4 bytes, because Format_RGB32 stores 4 bytes a pixel and the
        // bands are as wide as the view.
        for (int y = 0; y < bands.view[b].height; ++y)
            std::memcpy(image.scanLine(top + y), bands.image[b].constScanLine(y),
                        static_cast<size_t>(view.width) * 4);
    }
}

std::string DataFolder(const CompareOptions& options)
{
    // A tiles option wins. Otherwise the folder is XDG_DATA_HOME/brackwold if that variable is set
    // and not empty, or else HOME/.local/share/brackwold, which becomes "/.local/share/brackwold"
    // when HOME is unset.
    if (!options.tiles.empty())
        return options.tiles;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    return xdg != nullptr && xdg[0] != '\0' ? std::string(xdg) + "/brackwold"
                                             : std::string(home != nullptr ? home : "") + "/.local/share/brackwold";
}

} // namespace

std::vector<CompareRow> CompareMapnik(const CompareOptions& options)
{
    CompareRow row;
    row.task = "live map NY 28 06 6.25 m";
    row.peer = "Mapnik (python3-mapnik)";
    const std::string python = "/usr/bin/python3";
    // If the mapnik module cannot be imported, the row comes back with only its note and no times.
    if (RunProgram({python, "-c", "import mapnik"}) != 0) {
        row.note = "not run: Debian's python3-mapnik is not installed";
        return {row};
    }
    OsmSquare whole;
    bool present = false;
    std::string error;
    const std::string data = DataFolder(options);
    // A failed load and an absent extract both end the comparison here, and the note carries the
    // load's error if there is one.
    if (!LoadSquareExtract(DetailOsmFolder(data), "NY", whole, present, error) || !present) {
        row.note = "not run: no extract of NY in " + DetailOsmFolder(data) + (error.empty() ? "" : ": " + error);
        return {row};
    }
    const RenderView view = RenderView::Of(MapFrame::Centred(kEast, kNorth, kScale, kWidth, kHeight));
    // The features are picked once here only for export. The timed drawings pick them again each
    // time.
    const OsmSquare shown = OsmInView(whole, ViewOf(view), view.width, view.height);
    const std::string folder = options.work + "/mapnik";
    MakeFolders(folder);
    int areas = 0, waters = 0, ways = 0, points = 0;
    WriteWholeFile(folder + "/areas.geojson", Collection(shown, kAreaOrder, areas));
    WriteWholeFile(folder + "/waters.geojson", Collection(shown, kWaterOrder, waters));
    WriteWholeFile(folder + "/ways.geojson", Collection(shown, kWayOrder, ways));
    WriteWholeFile(folder + "/points.geojson", Collection(shown, {OsmKind::Parking, OsmKind::Station}, points));
    WriteWholeFile(folder + "/style.xml", StyleXml(folder));

    // view.left and view.top are in pixels, and top counts down from kGridTopMetres. The peer is
    // given west, south (north − 905 × 6.25), east (west + 12,000) and north.
    const double west = view.left * kScale, north = kGridTopMetres - view.top * kScale;
    CoProcess peer({python, options.source + "/bench/compare_driver/mapnik_peer.py", folder + "/style.xml",
                    std::to_string(kWidth), std::to_string(kHeight), Number(west), Number(north - kHeight * kScale),
                    Number(west + kWidth * kScale), Number(north)});
    QImage image, single;
    TwoBands bands = BandsOf(view);
    // The first drawings' one-off costs, outside the time.
    DrawOurs(whole, view, single);
    DrawOursInTwoBands(whole, view, bands, image);
    std::vector<double> ours, oursCpu, oneCore, oneCoreCpu, mapnik;
    OurStages stages;
    // Each run times the two-band drawing, then the one-core drawing with its stages, then one
    // Mapnik render timed inside Python.
    for (int run = 0; run < options.runs; ++run) {
        TimeRun(ours, oursCpu, [&] { DrawOursInTwoBands(whole, view, bands, image); });
        TimeRun(oneCore, oneCoreCpu, [&] { DrawOurs(whole, view, single, &stages); });
        const std::string answer = peer.Ask("render");
        if (answer.empty())
            throw std::runtime_error("the Mapnik peer did not answer (see " + folder + ")");
        // std::stod throws if the answer does not begin with a number.
        mapnik.push_back(std::stod(answer));
    }
    // Both pictures beside the inputs, to look at while the work folder lasts.
    image.save(QString::fromStdString(folder + "/ours.png"));
    peer.Ask("save " + folder + "/mapnik.png");
    // The pictures are copied only when BRACKWOLD_COMPARE_PICTURES names a folder. Copy errors go
    // into ec and do not stop the run.
    if (const char* keep = std::getenv("BRACKWOLD_COMPARE_PICTURES")) {
        std::error_code ec;
        for (const char* name : {"ours.png", "mapnik.png"})
            std::filesystem::copy_file(folder + "/" + name, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
    }
    // "quit" is sent before the CoProcess's destructor closes the pipes and waits for the child.
    peer.Ask("quit");
    row.ours = Median(ours);
    row.oursCpu = Median(oursCpu);
    row.peerTime = Median(mapnik);
    row.runs = options.runs;
    // The one-core time and the medians of each stage go into the note, because the row's own
    // times are for the two-band drawing.
    row.note = "1920 x 905, the same " + std::to_string(areas + waters + ways + points) + " features (" +
               std::to_string(areas) + " areas, " + std::to_string(waters) + " waterways, " + std::to_string(ways) +
               " roads, tracks, paths and railways, " + std::to_string(points) +
               " car parks and stations) from data/Detail/osm/NY.osmx; ours picks them from the whole square on each "
               "drawing, Mapnik reads them from GeoJSON once; ours draws as the window draws new ground, in two bands "
               "on two cores (Mapnik on one); ours on one core " +
               Number(Median(oneCore)) + " ms (processor time " + Number(Median(oneCoreCpu)) +
               " ms), by stage (medians, ms): picking " +
               Number(Median(stages.picking)) + ", areas " + Number(Median(stages.areas)) + ", waterways " +
               Number(Median(stages.waterways)) + ", roads, tracks, paths and railways " + Number(Median(stages.ways));
    return {row};
}

#else

// In builds without the renderer, the row states only that the comparison was not run.
std::vector<CompareRow> CompareMapnik(const CompareOptions&)
{
    CompareRow row;
    row.task = "live map";
    row.note = "not run: the renderer is not built in this configuration";
    return {row};
}

#endif
