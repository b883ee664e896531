/*
 * Renders one named 100 km square into a reused picture and cuts it into a 10 x 10 grid of tiles,
 * each written as its own TIFF file. SquareCorner turns the letters into the square's global pixel
 * origin and Write renders from there. CutTile, TileName and WriteFileAtomically then take each
 * tile to disk. Tiles equal to the renderer's sea tile reuse the bytes that the constructor
 * encoded once.
 */
#include "SquareTiles.h"

#include <cstdio>

#include "render/MapGeometry.h"
#include "render/OsmLayers.h"
#include "render/SquareRenderer.h"
#include "TiffWriter.h"
#include "grid/NationalGrid.h"

std::string TileName(const std::string& letters, int eastDigit, int northDigit)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s_%03d_%03d.tif", letters.c_str(), eastDigit * 100, northDigit * 100);
    return buf;
}

void SquareCorner(const std::string& letters, int& left, int& top)
{
    const int cell = FindSquare(letters);
    left = static_cast<int>(SquareFalseEastingMetres(cell) / kMetresPerPixel);
    // The false northing marks the square's bottom edge; adding its 100,000 m height gives its
    // top, which is measured down from kGridTopMetres so that pixel rows grow southward.
    top = static_cast<int>((kGridTopMetres - SquareFalseNorthingMetres(cell) - 100000) / kMetresPerPixel);
}

CSquareTiles::CSquareTiles(const CSquareRenderer& renderer, std::string folder)
    : renderer_(renderer), folder_(std::move(folder))
{
    EncodeRgbTiff(renderer_.SeaTile().data(), kTilePixels, kTilePixels, seaBytes_);
}

bool CSquareTiles::Write(const std::string& letters, const OsmSquare* osm,
                         const std::vector<std::pair<int, int>>& probes, std::vector<bool>& onLand, std::string& error)
{
    int left = 0, top = 0;
    SquareCorner(letters, left, top);
    error.clear();
    onLand.assign(probes.size(), false);
    renderer_.Render(left, top, picture_, error, probes, &onLand, osm);
    // Both loops stop at the first error, whether from rendering or from a tile, so the later
    // tiles stay unwritten.
    for (int e = 0; e < 10 && error.empty(); ++e) {
        for (int n = 0; n < 10 && error.empty(); ++n) {
            CutTile(picture_, e, n, tile_);
            const std::string path = folder_ + "/" + TileName(letters, e, n);
            if (tile_ == renderer_.SeaTile()) {
                WriteFileAtomically(path, seaBytes_, error);
            } else if (!EncodeRgbTiff(tile_.data(), kTilePixels, kTilePixels, bytes_)) {
                error = "cannot encode " + path;
            } else {
                WriteFileAtomically(path, bytes_, error);
            }
        }
    }
    return error.empty();
}
