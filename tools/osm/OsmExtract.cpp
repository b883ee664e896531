// The extract's file: a fixed header, then one xz stream (with its CRC-64) of the payload.
//
//   offset 0   8 bytes  "BRKOSM" 0x00 0x01 (name and format version 1)
//          8   4 bytes  payload length, little-endian
//         12   4 bytes  length of the xz stream, little-endian
//         16            the xz stream
//
// The payload keeps the feature structure apart from the coordinates, which compresses better:
//   varint feature count, varint length of the structure section, the structure section
//   (per feature: kind byte, flags byte, varint part count, per part a varint point count),
//   then the coordinates: per point zigzag varint east and north differences from the point
//   before (the first from 0, 0), across parts and features.
#include "OsmExtract.h"

#include "platform/PlainFiles.h"
#include "platform/SafeFiles.h"

#include <lzma.h>

#include <cstring>
#include <cerrno>
#include <unistd.h>

namespace {

const char kMagic[8] = {'B', 'R', 'K', 'O', 'S', 'M', 0, 1};
// The same payload stored as it is, for reading quickly: the length and a CRC-32 of the payload
// follow the magic in place of the two lengths.
const char kPlainMagic[8] = {'B', 'R', 'K', 'O', 'S', 'M', 0, 2};
constexpr size_t kHeaderSize = 16;
// No square comes near this: a larger stated length marks a damaged file.
constexpr uint32_t kMaxPayload = 1u << 30;
// xz shrinks a payload to two thirds or so: one that would grow more than this much out of its
// compressed bytes marks a damaged (or made-up) header, refused before anything is allocated for
// it, so that what a file can make the reader allocate stays in proportion to its size.
constexpr uint64_t kMaxExpansion = 16;
constexpr uint64_t kExpansionAllowance = 4096; // for the tiniest squares, whose stream is mostly headers
// The decoder's memory: level 9's 64 MiB dictionary and its tables, with room to spare; a stream
// asking for more is refused rather than allocated.
constexpr uint64_t kDecoderMemory = uint64_t(96) << 20;

void PutVarint(std::vector<uint8_t>& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

void PutSigned(std::vector<uint8_t>& out, int64_t v)
{
    PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads varints from a byte range; any read past the end marks the reader failed.
class ByteReader {
public:
    ByteReader(const uint8_t* begin, const uint8_t* end) : p_(begin), end_(end) {}
    bool Failed() const { return failed_; }
    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    const uint8_t* Here() const { return p_; }
    void Skip(size_t n)
    {
        if (n > Left()) {
            failed_ = true;
            p_ = end_;
        } else {
            p_ += n;
        }
    }
    uint8_t Byte()
    {
        if (p_ == end_) {
            failed_ = true;
            return 0;
        }
        return *p_++;
    }
    uint64_t Varint()
    {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_) {
                failed_ = true;
                return 0;
            }
            const uint8_t b = *p_++;
            v |= uint64_t(b & 0x7f) << shift;
            if ((b & 0x80) == 0)
                return v;
        }
        failed_ = true;
        return 0;
    }
    int64_t Signed()
    {
        const uint64_t v = Varint();
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool failed_ = false;
};

size_t MinPoints(OsmShape shape)
{
    return shape == OsmShape::Area ? 3 : shape == OsmShape::Line ? 2 : 1;
}

// The feature's shape rules: a point is one part of one point, a line's parts have two points
// at least, an area's rings three.
bool FeatureWellFormed(const OsmFeature& f, std::string& why)
{
    if (static_cast<int>(f.kind) >= kOsmKindCount) {
        why = "unknown kind " + std::to_string(static_cast<int>(f.kind));
        return false;
    }
    const OsmShape shape = ShapeOf(f.kind);
    if (f.parts.empty() || (shape == OsmShape::Point && f.parts.size() != 1)) {
        why = std::string("a ") + OsmKindName(f.kind) + " feature with " + std::to_string(f.parts.size()) + " parts";
        return false;
    }
    for (const auto& part : f.parts) {
        if (part.size() < MinPoints(shape) || (shape == OsmShape::Point && part.size() != 1)) {
            why = std::string("a ") + OsmKindName(f.kind) + " part of " + std::to_string(part.size()) + " points";
            return false;
        }
    }
    return true;
}

bool Compress(const std::vector<uint8_t>& raw, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> buffer(lzma_stream_buffer_bound(raw.size()));
    size_t used = 0;
    const lzma_ret r = lzma_easy_buffer_encode(9, LZMA_CHECK_CRC64, nullptr, raw.data(), raw.size(), buffer.data(),
                                               &used, buffer.size());
    if (r != LZMA_OK) {
        error = "xz compression failed (code " + std::to_string(static_cast<int>(r)) + ")";
        return false;
    }
    buffer.resize(used);
    out = std::move(buffer);
    return true;
}

bool Decompress(const uint8_t* in, size_t inSize, size_t rawSize, std::vector<uint8_t>& raw, std::string& error)
{
    // One byte more than stated, to tell a longer payload from damage.
    raw.assign(rawSize + size_t(1), 0);
    uint64_t memlimit = kDecoderMemory;
    size_t inPos = 0, outPos = 0;
    const lzma_ret r =
        lzma_stream_buffer_decode(&memlimit, 0, nullptr, in, &inPos, inSize, raw.data(), &outPos, raw.size());
    if ((r == LZMA_BUF_ERROR && outPos == raw.size()) || (r == LZMA_OK && outPos > rawSize)) {
        error = "the data is longer than its header says";
        return false;
    }
    if (r == LZMA_MEMLIMIT_ERROR) {
        error = "its compressed data asks for more than " + std::to_string(kDecoderMemory >> 20) +
                " MiB of memory to be read";
        return false;
    }
    if (r != LZMA_OK) {
        error = r == LZMA_DATA_ERROR || r == LZMA_FORMAT_ERROR || r == LZMA_BUF_ERROR
                    ? "the compressed data is damaged"
                    : "the compressed data cannot be read (xz code " + std::to_string(static_cast<int>(r)) + ")";
        return false;
    }
    if (inPos != inSize || outPos != rawSize) {
        error = "the data is shorter than its header says";
        return false;
    }
    raw.resize(rawSize);
    return true;
}

// Each feature takes four bytes of the table at least (kind, flags, part count, one point count),
// each part one byte, each point two bytes of coordinates: the counts are checked against the
// bytes left before anything is allocated for them.
constexpr uint64_t kLeastFeatureBytes = 4;
constexpr uint64_t kLeastPointBytes = 2;
// Two whole-metre coordinates never lie further apart than this.
constexpr int64_t kLargestStep = (int64_t(1) << 32) - 1;

// Reads the points of one part from the coordinates, each a difference from the point before.
bool ReadPoints(ByteReader& coords, int64_t& east, int64_t& north, std::vector<OsmPoint>& part)
{
    for (auto& p : part) {
        const int64_t de = coords.Signed();
        const int64_t dn = coords.Signed();
        if (coords.Failed() || de < -kLargestStep || de > kLargestStep || dn < -kLargestStep || dn > kLargestStep)
            return false;
        east += de;
        north += dn;
        if (east < INT32_MIN || east > INT32_MAX || north < INT32_MIN || north > INT32_MAX)
            return false;
        p.east = static_cast<int32_t>(east);
        p.north = static_cast<int32_t>(north);
    }
    return true;
}

// Reads feature number (one-based) from the table and its points from the coordinates.
bool ReadFeature(uint64_t number, ByteReader& structure, ByteReader& coords, int64_t& east, int64_t& north,
                 OsmFeature& f, std::string& error)
{
    const uint8_t kind = structure.Byte();
    f.flags = structure.Byte();
    const uint64_t partCount = structure.Varint();
    if (structure.Failed() || kind >= kOsmKindCount || partCount > structure.Left()) {
        error = "feature " + std::to_string(number) + " of its table is damaged";
        return false;
    }
    f.kind = static_cast<OsmKind>(kind);
    f.parts.resize(static_cast<size_t>(partCount));
    for (auto& part : f.parts) {
        const uint64_t pointCount = structure.Varint();
        if (structure.Failed() || pointCount > coords.Left() / kLeastPointBytes) {
            error = "feature " + std::to_string(number) + " has more points than the file holds";
            return false;
        }
        part.resize(static_cast<size_t>(pointCount));
        if (!ReadPoints(coords, east, north, part)) {
            error = "the coordinates of feature " + std::to_string(number) + " are damaged";
            return false;
        }
    }
    std::string why;
    if (!FeatureWellFormed(f, why)) {
        error = "feature " + std::to_string(number) + " is damaged: " + why;
        return false;
    }
    return true;
}

bool DecodeFeatures(const uint8_t* data, size_t size, OsmSquare& out, std::string& error, OsmKindSet keep)
{
    ByteReader head(data, data + size);
    const uint64_t featureCount = head.Varint();
    const uint64_t structureSize = head.Varint();
    if (head.Failed() || structureSize > head.Left() || featureCount > structureSize / kLeastFeatureBytes) {
        error = "its feature table is damaged";
        return false;
    }
    ByteReader structure(head.Here(), head.Here() + structureSize);
    ByteReader coords(head.Here() + structureSize, data + size);
    int64_t east = 0, north = 0;
    const bool all = (keep & kAllOsmKinds) == kAllOsmKinds;
    if (all)
        out.features.reserve(static_cast<size_t>(featureCount));
    // A feature left out is read into the same place as the next one, so it costs no memory.
    OsmFeature f;
    for (uint64_t i = 0; i < featureCount; ++i) {
        if (!ReadFeature(i + 1, structure, coords, east, north, f, error))
            return false;
        if ((keep & OsmKindBit(f.kind)) == 0)
            continue;
        if (all) {
            out.features.push_back(std::move(f));
            f = OsmFeature();
        } else {
            out.features.push_back(f); // a copy of exactly its size; f's room serves the next
        }
    }
    if (!all)
        out.features.shrink_to_fit();
    if (structure.Left() != 0 || coords.Left() != 0) {
        error = "it has bytes after its last feature";
        return false;
    }
    return true;
}

} // namespace

OsmShape ShapeOf(OsmKind kind)
{
    switch (kind) {
    case OsmKind::Wood:
    case OsmKind::Wetland:
    case OsmKind::BuiltUp:
    case OsmKind::Industrial:
    case OsmKind::Water:
        return OsmShape::Area;
    case OsmKind::Parking:
    case OsmKind::Station:
        return OsmShape::Point;
    default:
        return OsmShape::Line;
    }
}

const char* OsmKindName(OsmKind kind)
{
    static const char* const names[kOsmKindCount] = {
        "motorway", "trunk", "primary", "secondary", "tertiary", "minor", "service", "track",
        "path", "rail", "river", "stream", "canal", "drain", "wood", "wetland",
        "built-up", "industrial", "water", "parking", "station", "bridleway", "steps"};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kOsmKindCount ? names[i] : "unknown";
}

std::string OsmSquareFileName(const std::string& letters)
{
    return letters + ".osmx";
}

bool EncodeOsmPayload(const OsmSquare& in, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> structure, coords;
    int64_t east = 0, north = 0;
    for (size_t i = 0; i < in.features.size(); ++i) {
        const OsmFeature& f = in.features[i];
        std::string why;
        if (!FeatureWellFormed(f, why)) {
            error = "feature " + std::to_string(i + 1) + " cannot be written: " + why;
            return false;
        }
        structure.push_back(static_cast<uint8_t>(f.kind));
        structure.push_back(f.flags);
        PutVarint(structure, f.parts.size());
        for (const auto& part : f.parts) {
            PutVarint(structure, part.size());
            for (const OsmPoint& p : part) {
                PutSigned(coords, p.east - east);
                PutSigned(coords, p.north - north);
                east = p.east;
                north = p.north;
            }
        }
    }
    out.clear();
    PutVarint(out, in.features.size());
    PutVarint(out, structure.size());
    out.insert(out.end(), structure.begin(), structure.end());
    out.insert(out.end(), coords.begin(), coords.end());
    return true;
}

bool DecodeOsmPayload(const uint8_t* data, size_t size, OsmSquare& out, std::string& error, OsmKindSet keep)
{
    out.features.clear();
    if (DecodeFeatures(data, size, out, error, keep))
        return true;
    out.features.clear();
    return false;
}

bool EncodeOsmSquare(const OsmSquare& in, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> raw;
    if (!EncodeOsmPayload(in, raw, error))
        return false;
    if (raw.size() > kMaxPayload) {
        error = "the square is too large for one file";
        return false;
    }
    std::vector<uint8_t> packed;
    if (!Compress(raw, packed, error))
        return false;
    out.assign(kMagic, kMagic + sizeof kMagic);
    PutU32(out, static_cast<uint32_t>(raw.size()));
    PutU32(out, static_cast<uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return true;
}

// The payload of a file of the plain form, checked against its length and CRC; null with a message
// when it is cut or damaged.
const uint8_t* PlainPayload(const uint8_t* data, size_t byteCount, size_t& size, std::string& error)
{
    if (byteCount < kHeaderSize) {
        error = "it is cut short in its header";
        return nullptr;
    }
    const uint32_t rawSize = GetU32(data + 8);
    const uint32_t crc = GetU32(data + 12);
    if (byteCount - kHeaderSize < rawSize) {
        error = "it is cut short: " + std::to_string(byteCount) + " bytes of " +
                std::to_string(kHeaderSize + uint64_t(rawSize));
        return nullptr;
    }
    if (byteCount - kHeaderSize > rawSize) {
        error = "it has " + std::to_string(byteCount - kHeaderSize - rawSize) + " bytes after its end";
        return nullptr;
    }
    if (lzma_crc32(data + kHeaderSize, rawSize, 0) != crc) {
        error = "its data is damaged (the check sum does not match)";
        return nullptr;
    }
    size = rawSize;
    return data + kHeaderSize;
}

// The file's bytes, either form, decoded.
bool DecodeSquareBytes(const uint8_t* data, size_t byteCount, OsmSquare& out, std::string& error, OsmKindSet keep)
{
    out.features.clear();
    if (byteCount < sizeof kMagic || std::memcmp(data, kMagic, 6) != 0) {
        error = "it is not a Brackwold OpenStreetMap extract file";
        return false;
    }
    if (std::memcmp(data + 6, kPlainMagic + 6, 2) == 0) {
        size_t size = 0;
        const uint8_t* payload = PlainPayload(data, byteCount, size, error);
        return payload != nullptr && DecodeOsmPayload(payload, size, out, error, keep);
    }
    if (std::memcmp(data + 6, kMagic + 6, 2) != 0) {
        error = "its format version " + std::to_string(data[6] * 256 + data[7]) +
                " is not known (versions 1 and 2 are)";
        return false;
    }
    if (byteCount < kHeaderSize) {
        error = "it is cut short in its header";
        return false;
    }
    const uint32_t rawSize = GetU32(data + 8);
    const uint32_t packedSize = GetU32(data + 12);
    if (rawSize > kMaxPayload) {
        error = "its header is damaged";
        return false;
    }
    if (byteCount - kHeaderSize < packedSize) {
        error = "it is cut short: " + std::to_string(byteCount) + " bytes of " +
                std::to_string(kHeaderSize + uint64_t(packedSize));
        return false;
    }
    if (byteCount - kHeaderSize > packedSize) {
        error = "it has " + std::to_string(byteCount - kHeaderSize - packedSize) + " bytes after its end";
        return false;
    }
    if (rawSize > kMaxExpansion * packedSize + kExpansionAllowance) {
        error = "its header is damaged: it gives " + std::to_string(rawSize) + " bytes of data, more than " +
                std::to_string(packedSize) + " compressed bytes can hold";
        return false;
    }
    std::vector<uint8_t> raw;
    if (!Decompress(data + kHeaderSize, packedSize, rawSize, raw, error))
        return false;
    return DecodeOsmPayload(raw.data(), raw.size(), out, error, keep);
}

bool DecodeOsmSquare(const std::vector<uint8_t>& bytes, OsmSquare& out, std::string& error, OsmKindSet keep)
{
    return DecodeSquareBytes(bytes.data(), bytes.size(), out, error, keep);
}

bool PlainOsmSquareFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out, std::string& error)
{
    // The payload out of the compressed form, checked whole before it is stored.
    OsmSquare square;
    if (!DecodeOsmSquare(bytes, square, error))
        return false;
    std::vector<uint8_t> raw;
    if (std::memcmp(bytes.data() + 6, kPlainMagic + 6, 2) == 0) {
        out = bytes;
        return true;
    }
    if (!Decompress(bytes.data() + kHeaderSize, GetU32(bytes.data() + 12), GetU32(bytes.data() + 8), raw, error))
        return false;
    out.assign(kPlainMagic, kPlainMagic + sizeof kPlainMagic);
    PutU32(out, static_cast<uint32_t>(raw.size()));
    PutU32(out, lzma_crc32(raw.data(), raw.size(), 0));
    out.insert(out.end(), raw.begin(), raw.end());
    return true;
}

bool ReadOsmSquare(const std::string& path, OsmSquare& out, std::string& error, OsmKindSet keep)
{
    out.features.clear();
    std::string text;
    if (!ReadWholeFile(path, text, error))
        return false;
    std::string why;
    if (!DecodeSquareBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, why, keep)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

bool WriteOsmSquare(const std::string& path, const OsmSquare& in, std::string& error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (!EncodeOsmSquare(in, bytes, why)) {
        error = path + ": " + why;
        return false;
    }
    int code = 0;
    if (ReplaceFileContent(path, std::string(bytes.begin(), bytes.end()), code) != ReplaceResult::Ok) {
        error = "cannot write " + path + ": " + std::strerror(code);
        return false;
    }
    return true;
}
