// The start picture's palette: the style's colours first, then ramps between the colours that
// meet at antialiased edges (text over halo, halo over the ground), then the picture's own ground
// colours and a colour cube for the rest; the picture's frequent colours and its indices.
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A squared colour difference weighted 3, 4 and 2 for red, green and blue: black against 0x010000
// gives 3. Its largest value is 9 * 255 * 255, which fits an int.
int Distance(uint32_t a, uint32_t b)
{
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// These take indices 0 to 7 in that order. The table's final loop relies on them coming first.
const uint32_t kStyleColours[] = {
    Style::kSea, Style::kLand, Style::kLake, Style::kRiver, Style::kGrid, Style::kText, Style::kHalo, 0x000000,
};

} // namespace

CPalette::CPalette() : CPalette(std::vector<uint32_t>()) {}

CPalette::CPalette(const std::vector<uint32_t>& ground)
{
    // The style colours go in without the nearness check. The add function skips any colour within
    // distance 12 of one already held, and skips everything once the list holds 256.
    std::vector<uint32_t> list(std::begin(kStyleColours), std::end(kStyleColours));
    auto add = [&](uint32_t c) {
        if (list.size() >= 256)
            return;
        for (uint32_t have : list) {
            if (Distance(have, c) < 12)
                return;
        }
        list.push_back(c);
    };
    // Text edges: text colour into the halo.
    for (int k = 1; k < 12; ++k)
        add(Mix(Style::kText, Style::kHalo, k / 12.0));
    // Halo edges over the ground and the grid.
    for (uint32_t ground : {Style::kLand, Style::kSea, Style::kLake, Style::kGrid, Style::kRiver}) {
        for (int k = 1; k < 8; ++k)
            add(Mix(Style::kHalo, ground, k / 8.0));
    }
    // Text straight over the ground where the halo is thin.
    for (uint32_t ground : {Style::kLand, Style::kSea, Style::kGrid}) {
        for (int k = 1; k < 6; ++k)
            add(Mix(Style::kText, ground, k / 6.0));
    }
    for (uint32_t c : ground)
        add(c);
    // Six steps per channel (0, 51, ..., 255) give up to 216 cube colours, each still subject to
    // the nearness check.
    for (int r = 0; r < 6 && list.size() < 256; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b)
                add(static_cast<uint32_t>((r * 51) << 16 | (g * 51) << 8 | (b * 51)));
        }
    }
    // Any places still free are filled with greys k * 0x010101, without the nearness check.
    for (int k = 0; list.size() < 256; ++k)
        list.push_back(static_cast<uint32_t>(k * 0x010101) & 0xFFFFFF);
    for (size_t i = 0; i < 256; ++i)
        colours_[i] = list[i];

    // The table has one entry per colour with 5 bits per channel, 32768 in all. Each entry is the
    // nearest palette colour by Distance.
    lut_.assign(1 << 15, 0);
    for (uint32_t cell = 0; cell < (1u << 15); ++cell) {
        // Takes the cell's top bits plus 4 per channel to reach the middle of the cell: cell
        // 0x7FFF becomes 0xF8F8F8 + 0x040404 = 0xFCFCFC.
        const uint32_t rgb = ((cell >> 10) << 19 | ((cell >> 5) & 0x1F) << 11 | (cell & 0x1F) << 3) + 0x040404;
        int best = 0, bestD = Distance(rgb, colours_[0]);
        for (int i = 1; i < 256; ++i) {
            const int d = Distance(rgb, colours_[i]);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        lut_[cell] = static_cast<uint8_t>(best);
    }
    // Every style colour maps onto itself, whatever shares its cell.
    for (int i = static_cast<int>(std::size(kStyleColours)) - 1; i >= 0; --i) {
        const uint32_t c = colours_[i];
        lut_[Cell(c)] = static_cast<uint8_t>(i);
    }
}

// Alpha is masked off and the first match is returned; -1 means the colour is not in the palette.
int CPalette::ExactIndex(uint32_t rgb) const
{
    for (int i = 0; i < 256; ++i) {
        if (colours_[i] == (rgb & 0xFFFFFF))
            return i;
    }
    return -1;
}

std::vector<uint32_t> FrequentColours(const QImage& image, size_t count)
{
    struct Cell {
        uint64_t n = 0, r = 0, g = 0, b = 0;
    };
    // Pixels are counted per 5-bit cell, and each cell sums its real channels so that it reports
    // their average colour rather than the cell's corner.
    std::vector<Cell> cells(1 << 15);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x];
            Cell& cell = cells[(qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3)];
            ++cell.n;
            cell.r += qRed(c);
            cell.g += qGreen(c);
            cell.b += qBlue(c);
        }
    }
    std::vector<size_t> order(cells.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort keeps cells with equal counts in cell order. Empty cells end the list, so
    // fewer than count colours may come back.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cells[a].n > cells[b].n; });
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < order.size() && colours.size() < count && cells[order[i]].n > 0; ++i) {
        const Cell& c = cells[order[i]];
        colours.push_back(static_cast<uint32_t>((c.r / c.n) << 16 | (c.g / c.n) << 8 | (c.b / c.n)));
    }
    return colours;
}

void Quantise(const QImage& image, const CPalette& palette, std::vector<uint8_t>& indices)
{
    // One index per pixel, row after row. Alpha is dropped before the palette's lookup.
    indices.resize(static_cast<size_t>(image.width()) * image.height());
    uint8_t* out = indices.data();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            *out++ = palette.IndexOf(row[x] & 0xFFFFFFu);
    }
}
