// The shorelines file: a fixed header, then the pieces as varints of centimetre steps, checked by
// length and CRC-32 before decoding.
#include "render/ShoreFile.h"

#include <lzma.h>

#include <cmath>
#include <cstring>

#include "OsmExtract.h"
#include "platform/SafeFiles.h"

namespace {

// Compared byte for byte with the file's first eight bytes; the array holds no terminating zero.
constexpr char kMagic[8] = {'B', 'W', 'S', 'H', 'O', 'R', 'E', 'S'};
// Magic, version, ring and river counts, point count, body length and CRC: 40 bytes, which gives
// the offsets 8, 12, 16, 20, 28 and 36 read in DecodeShores.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 4 + 8 + 8 + 4;
// Coordinates beyond this many centimetres (10,000 km) are no shoreline of Great Britain.
constexpr int64_t kLargestCentimetres = int64_t(1) << 40;

// Appends the lowest bytes of value, lowest first; for example 0x0102 in 2 bytes gives 02 01.
void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The inverse of PutLittle; p must have at least that many bytes readable.
uint64_t GetLittle(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// Seven bits a byte, lowest group first, with the top bit set on every byte but the last; for
// example 300 gives AC 02.
void PutVarint(std::vector<uint8_t>& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Folds the sign into the lowest bit so that small steps of either sign stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Rounds to the nearest centimetre; for example 12.345678 m gives 1235.
int64_t Centimetres(double metres) { return std::llround(metres * 100.0); }

// Reads the body piece by piece, every count checked against the bytes left.
class CBodyReader {
public:
    // Reads the range from data to data + size without owning it.
    CBodyReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    size_t Left() const { return static_cast<size_t>(end_ - p_); }

    // Fails on a value cut off by the end of the body or longer than ten bytes; the tenth byte, at
    // shift 63, may only be 0 or 1, so that the value fits in 64 bits.
    bool Varint(uint64_t& v)
    {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_)
                return false;
            const uint8_t b = *p_++;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return shift < 63 || b <= 1;
        }
        return false;
    }

    // One coordinate: the previous one plus a step, both within the largest allowed.
    bool Coordinate(int64_t& value)
    {
        uint64_t raw = 0;
        if (!Varint(raw))
            return false;
        const int64_t step = UnZigZag(raw);
        // Two coordinates within the limit can never differ by more than twice it, and refusing
        // larger steps first keeps value + step from overflowing.
        if (step > 2 * kLargestCentimetres || step < -2 * kLargestCentimetres)
            return false;
        value += step;
        return value <= kLargestCentimetres && value >= -kLargestCentimetres;
    }

    // x and y carry the running coordinate from piece to piece, because each piece's first point
    // is a step from the previous piece's last; pointsLeft is what remains of the header's point
    // total.
    bool Piece(ShorePiece& piece, int64_t& x, int64_t& y, uint64_t& pointsLeft, std::string& error)
    {
        uint64_t level = 0, count = 0;
        if (!Varint(level) || !Varint(count) || level > 255) {
            error = "a piece's level or length is damaged";
            return false;
        }
        // Every point takes two bytes at least.
        if (count > pointsLeft || count > Left() / 2) {
            error = "a piece holds more points than the file";
            return false;
        }
        // The count is taken off before reading, so the resize below stays within both the
        // header's total and the bytes left.
        pointsLeft -= count;
        piece.level = static_cast<int>(level);
        piece.points.resize(static_cast<size_t>(count));
        for (GeoPoint& pt : piece.points) {
            if (!Coordinate(x) || !Coordinate(y)) {
                error = "a point is damaged";
                return false;
            }
            pt.x = static_cast<double>(x) / 100.0;
            pt.y = static_cast<double>(y) / 100.0;
        }
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// rings, rivers and points come from the header and are checked against the body's bytes before
// any vector is sized.
bool DecodeBody(const uint8_t* body, size_t size, uint64_t rings, uint64_t rivers, uint64_t points,
                CoastData& coast, std::string& error)
{
    // Every piece takes two bytes at least, every point two more.
    if (rings + rivers > size / 2 || points > size / 2) {
        error = "its counts are larger than its bytes can hold";
        return false;
    }
    CBodyReader reader(body, size);
    int64_t x = 0, y = 0;
    uint64_t pointsLeft = points;
    // These sizes are bounded by the check above, at most size / 2 pieces in all.
    coast.rings.resize(static_cast<size_t>(rings));
    coast.rivers.resize(static_cast<size_t>(rivers));
    // Rings before rivers, with one running x and y, in the same order as EncodeShores writes
    // them.
    for (std::vector<ShorePiece>* list : {&coast.rings, &coast.rivers}) {
        for (ShorePiece& piece : *list) {
            if (!reader.Piece(piece, x, y, pointsLeft, error))
                return false;
        }
    }
    // Both totals must be used up exactly: a header that overstates the points, or a body with
    // bytes after its last piece, is refused.
    if (pointsLeft != 0 || reader.Left() != 0) {
        error = "its pieces do not fill it as its header says";
        return false;
    }
    return true;
}

} // namespace

// The body is built first, because the header holds its length and CRC; the first point is a step
// from 0, 0, and x and y carry on across every piece.
std::vector<uint8_t> EncodeShores(const CoastData& coast)
{
    std::vector<uint8_t> body;
    uint64_t points = 0;
    int64_t x = 0, y = 0;
    for (const std::vector<ShorePiece>* list : {&coast.rings, &coast.rivers}) {
        for (const ShorePiece& piece : *list) {
            PutVarint(body, static_cast<uint64_t>(piece.level));
            PutVarint(body, piece.points.size());
            points += piece.points.size();
            for (const GeoPoint& pt : piece.points) {
                const int64_t cx = Centimetres(pt.x), cy = Centimetres(pt.y);
                PutVarint(body, ZigZag(cx - x));
                PutVarint(body, ZigZag(cy - y));
                x = cx;
                y = cy;
            }
        }
    }
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    out.reserve(kHeaderBytes + body.size());
    PutLittle(out, kShoreFileVersion, 4);
    PutLittle(out, coast.rings.size(), 4);
    PutLittle(out, coast.rivers.size(), 4);
    PutLittle(out, points, 8);
    PutLittle(out, body.size(), 8);
    // The CRC-32 from liblzma, begun from 0, as DecodeShores computes it over the body.
    PutLittle(out, lzma_crc32(body.data(), body.size(), 0), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool DecodeShores(const uint8_t* data, size_t size, CoastData& coast, std::string& error)
{
    // Cleared first, so that every refusal below leaves coast empty.
    coast = CoastData();
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = "not a shorelines file (it does not begin with BWSHORES)";
        return false;
    }
    if (size < kHeaderBytes) {
        error = "the shorelines file is cut short (" + std::to_string(size) + " bytes, less than its header)";
        return false;
    }
    const uint64_t version = GetLittle(data + 8, 4);
    if (version != kShoreFileVersion) {
        error = "the shorelines file is of version " + std::to_string(version) + "; this program reads version " +
                std::to_string(kShoreFileVersion);
        return false;
    }
    const uint64_t rings = GetLittle(data + 12, 4), rivers = GetLittle(data + 16, 4);
    const uint64_t points = GetLittle(data + 20, 8), length = GetLittle(data + 28, 8);
    const uint32_t crc = static_cast<uint32_t>(GetLittle(data + 36, 4));
    // This cannot underflow, since size was checked against kHeaderBytes above.
    const size_t bodySize = size - kHeaderBytes;
    if (length > bodySize) {
        error = "the shorelines file is cut short or damaged (" + std::to_string(bodySize) + " bytes after its header, "
                "which asks for " + std::to_string(length) + ")";
        return false;
    }
    // The body must be exactly as long as the header says; trailing bytes are refused as well as
    // missing ones.
    if (length < bodySize) {
        error = "the shorelines file has " + std::to_string(bodySize - length) + " bytes too many after its end";
        return false;
    }
    const uint8_t* body = data + kHeaderBytes;
    // The checksum is checked before decoding, so that damaged bytes are never parsed.
    if (lzma_crc32(body, bodySize, 0) != crc) {
        error = "the shorelines file is damaged (its checksum does not match)";
        return false;
    }
    std::string why;
    if (!DecodeBody(body, bodySize, rings, rivers, points, coast, why)) {
        // DecodeBody may have filled some pieces before failing, so coast is emptied again.
        coast = CoastData();
        error = "the shorelines file is damaged: " + why;
        return false;
    }
    return true;
}

bool WriteShoreFile(const std::string& path, const CoastData& coast, std::string& error)
{
    // The whole file is encoded in memory, then handed to the atomic write in one piece.
    return WriteFileAtomically(path, EncodeShores(coast), error);
}

bool ReadShoreFile(const std::string& path, CoastData& coast, std::string& error)
{
    // Emptied first, so that coast is also empty when the file cannot be read.
    coast = CoastData();
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    std::string why;
    // The file's bytes are held in a std::string and are read as unsigned bytes here.
    if (!DecodeShores(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), coast, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}
