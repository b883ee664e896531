// Writing and reading the lake file.
#include "LakeFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

void AppendOutline(std::string& out, const Outline& o, const LakeFrame& f)
{
    // Cell corners count rows downward from the frame's top, so northing subtracts. Example: west
    // 0, top 1230000, spacing 50, x 3, y 2 gives "150 1229900 " followed by the steps.
    out += std::to_string(f.west + o.x * f.spacing) + " " + std::to_string(f.top - o.y * f.spacing) + " " + o.steps;
}

// Consumes the rest of a line as "EASTING NORTHING STEPS" and rebuilds the corners in metres; N
// raises the northing here because the file is already in map orientation.
bool ReadOutline(std::istringstream& in, int spacing, MetreRing& ring)
{
    long e = 0, n = 0;
    std::string steps;
    if (!(in >> e >> n >> steps))
        return false;
    std::string rest;
    // A fourth field makes the line malformed.
    if (in >> rest)
        return false;
    ring.clear();
    // One corner per step plus the starting corner, so a closed ring ends with a copy of its first
    // point.
    ring.reserve(steps.size() + 1);
    ring.emplace_back(static_cast<double>(e), static_cast<double>(n));
    long x = e, y = n;
    for (char s : steps) {
        switch (s) {
        case 'E': x += spacing; break;
        case 'W': x -= spacing; break;
        case 'N': y += spacing; break;
        case 'S': y -= spacing; break;
        default: return false;
        }
        ring.emplace_back(static_cast<double>(x), static_cast<double>(y));
    }
    // Four steps is the smallest closed outline, one cell. For example, "ESWN" from (0, 1230000)
    // visits (50, 1230000), (50, 1229950) and (0, 1229950), then returns to the start.
    return steps.size() >= 4 && x == e && y == n;
}

} // namespace

std::string FormatLakes(const std::vector<Lake>& lakes, const LakeFrame& frame)
{
    std::string out;
    for (const Lake& l : lakes) {
        // Each lake's island lines follow it directly, since ParseLakes attaches an "I" line to
        // the most recent "L".
        out += "L " + std::to_string(l.level) + " " + std::to_string(l.cells) + " ";
        AppendOutline(out, l.shore, frame);
        out += "\n";
        for (const Outline& i : l.islands) {
            out += "I ";
            AppendOutline(out, i, frame);
            out += "\n";
        }
    }
    return out;
}

bool WriteLakeFile(const std::string& path, const std::vector<Lake>& lakes, const LakeFrame& frame, std::string& error)
{
    // Failures while opening or writing show up only in the stream state checked after close.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // Every header line starts with '#', so ParseLakes skips them on reading.
    f << "# Lakes and reservoirs found in OS Terrain 50 by brackwold-findlakes (see README.md beside this file).\n"
         "# Contains OS data \xC2\xA9 Crown copyright and database right 2013\n"
         "# L LEVEL CELLS EASTING NORTHING STEPS: a lake, its water LEVEL in decimetres above Ordnance Datum,\n"
         "#   CELLS cells of 50 m; its shore starts at the corner EASTING NORTHING (metres) and takes one\n"
         "#   50 m step (E, S, W or N) per letter, the water on its right.\n"
         "# I EASTING NORTHING STEPS: an island in the lake above.\n";
    f << FormatLakes(lakes, frame);
    f.close();
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ParseLakes(const std::string& text, int spacing, std::vector<LakeOutlines>& lakes, std::string& error)
{
    // On failure, lakes keeps the ones parsed before the bad line.
    lakes.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Accepts files saved with CRLF endings.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        bool ok = false;
        if (kind == "L") {
            LakeOutlines l;
            ok = static_cast<bool>(fields >> l.level >> l.cells) && l.cells > 0 && ReadOutline(fields, spacing, l.shore);
            if (ok)
                lakes.push_back(std::move(l));
        } else if (kind == "I" && !lakes.empty()) {
            MetreRing ring;
            ok = ReadOutline(fields, spacing, ring);
            if (ok)
                lakes.back().islands.push_back(std::move(ring));
        }
        if (!ok) {
            // number counts blank and comment lines too, so it matches the line in the file.
            error = "line " + std::to_string(number) + " is not a lake or island outline";
            return false;
        }
    }
    return true;
}
