// Vector tile messages: Tile { repeated Layer layers = 3; }, Layer { name = 1, features = 2,
// keys = 3, values = 4, extent = 5, version = 15 }, Feature { id = 1, tags = 2 (packed),
// type = 3, geometry = 4 (packed) }, Value { string = 1, float = 2, double = 3, int64 = 4,
// uint64 = 5, sint64 = 6, bool = 7 }.
#include "MvtTile.h"

#include <protozero/pbf_reader.hpp>

#include <sstream>

namespace {

// Seventeen significant digits let a double's text read back as the same value; float values are
// widened to double first.
std::string NumberText(double v)
{
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

std::string DecodeValue(protozero::pbf_reader value)
{
    std::string text;
    // If a value carries several fields, the last one read wins; a value with none of these fields
    // gives an empty string.
    while (value.next()) {
        switch (value.tag()) {
        case 1: text = value.get_string(); break;
        case 2: text = NumberText(value.get_float()); break;
        case 3: text = NumberText(value.get_double()); break;
        case 4: text = std::to_string(value.get_int64()); break;
        case 5: text = std::to_string(value.get_uint64()); break;
        case 6: text = std::to_string(value.get_sint64()); break;
        case 7: text = value.get_bool() ? "true" : "false"; break;
        default: value.skip();
        }
    }
    return text;
}

int32_t Zigzag(uint32_t v)
{
    // ~(v & 1) + 1 is 0 for even v and all ones for odd v, so 4 gives 2 and 3 gives -2.
    return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

// The geometry commands: MoveTo (1) starts a part at each of its points, LineTo (2) extends it,
// ClosePath (7) ends a ring. Coordinates are zigzag differences from the cursor.
bool DecodeGeometry(const std::vector<uint32_t>& cmds, MvtGeomType type, std::vector<std::vector<MvtXY>>& parts)
{
    // The cursor carries over from part to part, since each coordinate is a difference from the
    // previous point.
    int64_t x = 0, y = 0;
    size_t i = 0;
    while (i < cmds.size()) {
        const uint32_t id = cmds[i] & 7, count = cmds[i] >> 3;
        ++i;
        if (id == 7) {
            // ClosePath adds no point, so a ring's first point is not repeated; it is refused only
            // before any part exists.
            if (parts.empty())
                return false;
            continue;
        }
        // Dividing what remains by two checks that count pairs of parameters are left without
        // computing count * 2.
        if ((id != 1 && id != 2) || count > (cmds.size() - i) / 2)
            return false;
        for (uint32_t k = 0; k < count; ++k) {
            x += Zigzag(cmds[i]);
            y += Zigzag(cmds[i + 1]);
            i += 2;
            // x and y accumulate in 64 bits, so the check sees the true sum; beyond half the int32
            // range the feature is refused.
            if (x < INT32_MIN / 2 || x > INT32_MAX / 2 || y < INT32_MIN / 2 || y > INT32_MAX / 2)
                return false;
            // Each MoveTo point opens a part, so a MultiPoint of three points gives three parts; a
            // LineTo before any part opens one as well.
            if (id == 1 || parts.empty())
                parts.emplace_back();
            parts.back().push_back(MvtXY{static_cast<int32_t>(x), static_cast<int32_t>(y)});
        }
    }
    (void)type;
    return true;
}

// Features are held undecoded because the layer's keys and values may come after them in the
// message.
struct RawFeature {
    MvtGeomType type = MvtGeomType::Unknown;
    std::vector<uint32_t> tags, geometry;
};

bool DecodeLayer(protozero::pbf_reader layer, const std::set<std::string>& wanted, std::vector<MvtLayer>& out)
{
    MvtLayer result;
    std::vector<std::string> keys, values;
    std::vector<RawFeature> raw;
    while (layer.next()) {
        switch (layer.tag()) {
        case 1:
            result.name = layer.get_string();
            // Returning here skips the rest of an unwanted layer without adding it.
            if (!wanted.empty() && wanted.count(result.name) == 0)
                return true;  // the name comes first in the layers written by the usual tools
            break;
        case 2: {
            RawFeature f;
            protozero::pbf_reader feature = layer.get_message();
            while (feature.next()) {
                switch (feature.tag()) {
                case 2: {
                    auto r = feature.get_packed_uint32();
                    f.tags.assign(r.begin(), r.end());
                    break;
                }
                // The mask keeps the type within 0..3.
                case 3: f.type = static_cast<MvtGeomType>(feature.get_enum() & 3); break;
                case 4: {
                    auto r = feature.get_packed_uint32();
                    f.geometry.assign(r.begin(), r.end());
                    break;
                }
                default: feature.skip();
                }
            }
            raw.push_back(std::move(f));
            break;
        }
        case 3: keys.push_back(layer.get_string()); break;
        case 4: values.push_back(DecodeValue(layer.get_message())); break;
        case 5: result.extent = layer.get_uint32(); break;
        default: layer.skip();
        }
    }
    // Repeated for layers whose name came after their features.
    if (!wanted.empty() && wanted.count(result.name) == 0)
        return true;
    // A wanted layer with extent 0 counts as damaged.
    if (result.extent == 0)
        return false;
    for (RawFeature& r : raw) {
        MvtFeature f;
        f.type = r.type;
        // Tags are pairs of key index and value index; an odd count or an index past the tables
        // makes the whole layer damaged.
        if (r.tags.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < r.tags.size(); i += 2) {
            if (r.tags[i] >= keys.size() || r.tags[i + 1] >= values.size())
                return false;
            f.tags.emplace_back(keys[r.tags[i]], values[r.tags[i + 1]]);
        }
        if (!DecodeGeometry(r.geometry, f.type, f.parts))
            return false;
        result.features.push_back(std::move(f));
    }
    out.push_back(std::move(result));
    return true;
}

} // namespace

const std::string& MvtFeature::Tag(const std::string& key) const
{
    // A missing key returns a reference to a static empty string, so callers can compare against
    // it and keep the reference.
    static const std::string none;
    for (const auto& kv : tags)
        if (kv.first == key)
            return kv.second;
    return none;
}

bool DecodeMvt(const std::string& bytes, const std::set<std::string>& wanted, std::vector<MvtLayer>& out,
               std::string& error)
{
    // On failure, out keeps the layers decoded before the damaged one.
    out.clear();
    try {
        protozero::pbf_reader tile(bytes);
        while (tile.next()) {
            // Only field 3, the layers, is read; other tile fields are skipped.
            if (tile.tag() != 3) {
                tile.skip();
                continue;
            }
            if (!DecodeLayer(tile.get_message(), wanted, out)) {
                error = "a layer of the tile is damaged";
                return false;
            }
        }
    } catch (const protozero::exception& e) {
        // protozero throws on truncated or malformed data; its message is passed on in error.
        error = std::string("the tile is damaged: ") + e.what();
        return false;
    }
    return true;
}
