/*
 * Converts landmarks to and from the compact file form and loads that file from disk.
 * WriteLandmarkTable checks each landmark, packs it as kind, word, zigzag varint position
 * differences and a length-prefixed name, compresses the payload with xz and puts the 24-byte
 * header in front. ReadLandmarkTable goes the other way: header checks, bounded decompression in
 * Decompress, a CRC-32 comparison, then DecodePayload rebuilds each position by summing the
 * differences in file order. On any read failure the output is left empty and a message says why;
 * LoadLandmarkTable adds the file's path to that message.
 */
#include "data/LandmarkTable.h"

#include <lzma.h>

#include <cstring>

#include "grid/NationalGrid.h"
#include "platform/PlainFiles.h"

namespace {

constexpr char kMagic[8] = {'B', 'R', 'K', 'L', 'M', 'K', 0, 1};
// Eight bytes of name and version, then four 32-bit fields: count, payload length, compressed
// length and CRC-32.
constexpr size_t kHeaderSize = 24;
// The payload is at most this long (the whole of Great Britain's landmarks take a few MB), so that
// a damaged header never asks for more memory than that.
constexpr uint32_t kMaxPayload = 64u << 20;
// Preset 6 has an 8 MiB dictionary: its decoder needs about 9 MiB.
constexpr uint64_t kDecoderMemory = 32u << 20;
// A name's length is checked against this both when writing and when reading, so a damaged length
// cannot make Text copy a huge run.
constexpr size_t kMaxName = 255;

// Least significant byte first, matching GetU32.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const std::string& in, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
}

// Seven bits per byte, low bits first, with the top bit set on every byte but the last; 300
// becomes 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// Maps signed differences to small unsigned numbers so that short moves take one varint byte: 0,
// -1, 1, -2, 3 become 0, 1, 2, 3, 6, and -3 becomes 5; Unzigzag(5) gives -3 back.
uint64_t Zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t Unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Reads the payload from its start, each read checked against its end.
class PayloadReader {
public:
    explicit PayloadReader(const std::string& bytes) : bytes_(bytes) {}
    bool Byte(uint8_t& out)
    {
        if (at_ >= bytes_.size())
            return false;
        out = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }
    // At most ten bytes are read; a value whose continuation bit is still set after them is
    // refused.
    bool Varint(uint64_t& out)
    {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!Byte(b))
                return false;
            out |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
    bool Text(size_t length, std::string& out)
    {
        // at_ never passes the end, so this subtraction cannot wrap.
        if (bytes_.size() - at_ < length)
            return false;
        out.assign(bytes_, at_, length);
        at_ += length;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

// The grid is 700,000 m wide and 1,300,000 m tall, the extent of the square table.
bool InGrid(int64_t east, int64_t north)
{
    return east >= 0 && north >= 0 && east < kSquareColumns * 100000 && north < kSquareRows * 100000;
}

bool Decompress(const std::string& in, size_t from, uint32_t rawSize, std::string& raw, std::string& error)
{
    // One byte more than stated, to tell a longer payload from damage.
    raw.assign(size_t{rawSize} + 1, '\0');
    uint64_t memlimit = kDecoderMemory;
    size_t inPos = 0, outPos = 0;
    const lzma_ret r = lzma_stream_buffer_decode(&memlimit, 0, nullptr, reinterpret_cast<const uint8_t*>(in.data() + from),
                                                 &inPos, in.size() - from, reinterpret_cast<uint8_t*>(&raw[0]), &outPos,
                                                 raw.size());
    // Checked before the general failure so that a payload exactly one byte or more too long gets
    // its own message; a buffer error with room left over means the input ran out and falls
    // through to damaged.
    if ((r == LZMA_BUF_ERROR && outPos == raw.size()) || (r == LZMA_OK && outPos > rawSize)) {
        error = "its data is longer than its header says";
        return false;
    }
    if (r != LZMA_OK) {
        error = r == LZMA_MEMLIMIT_ERROR ? "its compressed data asks for too much memory"
                                         : "its compressed data is damaged";
        return false;
    }
    if (outPos != rawSize) {
        error = "its data is shorter than its header says";
        return false;
    }
    raw.resize(rawSize);
    return true;
}

bool DecodePayload(const std::string& raw, uint32_t count, std::vector<Landmark>& out, std::string& error)
{
    PayloadReader in(raw);
    // The running position starts at 0, so the first landmark's differences are its full
    // coordinates.
    int64_t east = 0, north = 0;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind = 0, word = 0;
        uint64_t de = 0, dn = 0, length = 0;
        Landmark l;
        if (!in.Byte(kind) || !in.Byte(word) || !in.Varint(de) || !in.Varint(dn) || !in.Varint(length) ||
            length > kMaxName || !in.Text(static_cast<size_t>(length), l.name)) {
            error = "its data ends inside landmark " + std::to_string(i + 1) + " of " + std::to_string(count);
            return false;
        }
        // Each position is checked right after its difference is added, so the int32_t casts below
        // only see grid values.
        east += Unzigzag(de);
        north += Unzigzag(dn);
        if (kind >= kLandmarkKindCount || word >= kLandmarkWordCount || !InGrid(east, north) || l.name.empty()) {
            error = "landmark " + std::to_string(i + 1) + " is not a landmark (kind, word, position or name)";
            return false;
        }
        l.kind = static_cast<LandmarkKind>(kind);
        l.word = static_cast<LandmarkWord>(word);
        l.east = static_cast<int32_t>(east);
        l.north = static_cast<int32_t>(north);
        out.push_back(std::move(l));
    }
    // Bytes left over after count landmarks mean the count and payload disagree.
    if (!in.AtEnd()) {
        error = "its data goes on after its last landmark";
        return false;
    }
    return true;
}

} // namespace

const char* LandmarkKindWord(LandmarkKind kind)
{
    // Ordered as the LandmarkKind enumerators; an out-of-range value gives an empty text.
    static const char* const kWords[kLandmarkKindCount] = {"water", "station", "parking", "hut",
                                                           "pass",  "waterfall", "locality"};
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kLandmarkKindCount ? kWords[k] : "";
}

const char* LandmarkWordText(LandmarkWord word)
{
    // Same order as LandmarkWord, thirty entries.
    static const char* const kWords[kLandmarkWordCount] = {
        "lake", "tarn", "loch", "lochan", "llyn", "reservoir", "water", "mere", "pond", "pool",
        "station", "halt",
        "car park",
        "hut", "bothy", "hostel", "bunkhouse", "shelter",
        "pass", "bwlch", "bealach", "hause",
        "waterfall", "force", "falls", "spout", "rhaeadr", "pistyll",
        "locality", "centre",
    };
    const int w = static_cast<int>(word);
    return w >= 0 && w < kLandmarkWordCount ? kWords[w] : "";
}

std::string LandmarkReference(int32_t east, int32_t north)
{
    if (!InGrid(east, north))
        return {};
    // Rows count from the north, so the row is flipped; east 334,800 and north 515,200 give row 7,
    // column 3, cell 52, "NY", and then "NY348152".
    const int cell = (kSquareRows - 1 - north / 100000) * kSquareColumns + east / 100000;
    const std::string letters = g_SquareLetters[cell];
    // Cells inside the grid may be blank entries, which have no reference.
    if (!IsNamedSquare(letters))
        return {};
    return SixFigureRef(letters, (east % 100000) / 100, (north % 100000) / 100);
}

bool WriteLandmarkTable(const std::vector<Landmark>& landmarks, std::string& bytes, std::string& error)
{
    std::string raw;
    int64_t east = 0, north = 0;
    // Landmarks are written in the order given; each difference is taken from the landmark before
    // it, so reading must keep that order.
    for (const Landmark& l : landmarks) {
        if (static_cast<int>(l.kind) >= kLandmarkKindCount || static_cast<int>(l.word) >= kLandmarkWordCount ||
            !InGrid(l.east, l.north) || l.name.empty() || l.name.size() > kMaxName) {
            error = "landmark \"" + l.name + "\" can't be written (kind, word, position or name length)";
            return false;
        }
        raw += static_cast<char>(l.kind);
        raw += static_cast<char>(l.word);
        PutVarint(raw, Zigzag(l.east - east));
        PutVarint(raw, Zigzag(l.north - north));
        PutVarint(raw, l.name.size());
        raw += l.name;
        east = l.east;
        north = l.north;
    }
    // Refused here so that every table written can also be read, since reading rejects larger
    // payloads.
    if (raw.size() > kMaxPayload) {
        error = "the landmarks take more than " + std::to_string(kMaxPayload >> 20) + " MiB";
        return false;
    }
    // Sized to the library's worst-case bound so the encoder cannot run out of room.
    std::string packed(lzma_stream_buffer_bound(raw.size()), '\0');
    size_t used = 0;
    const lzma_ret r = lzma_easy_buffer_encode(6 | LZMA_PRESET_EXTREME, LZMA_CHECK_CRC64, nullptr,
                                               reinterpret_cast<const uint8_t*>(raw.data()), raw.size(),
                                               reinterpret_cast<uint8_t*>(&packed[0]), &used, packed.size());
    if (r != LZMA_OK) {
        error = "xz compression failed (code " + std::to_string(static_cast<int>(r)) + ")";
        return false;
    }
    packed.resize(used);
    bytes.assign(kMagic, sizeof kMagic);
    PutU32(bytes, static_cast<uint32_t>(landmarks.size()));
    PutU32(bytes, static_cast<uint32_t>(raw.size()));
    PutU32(bytes, static_cast<uint32_t>(packed.size()));
    // A check of the uncompressed payload kept in the header, separate from the xz stream's own
    // CRC-64.
    PutU32(bytes, lzma_crc32(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), 0));
    bytes += packed;
    return true;
}

bool ReadLandmarkTable(const std::string& bytes, std::vector<Landmark>& landmarks, std::string& error)
{
    // Cleared first so that every failure path leaves the caller with no landmarks.
    landmarks.clear();
    if (bytes.size() < kHeaderSize) {
        error = "it is cut short in its header (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    // The name bytes and the two version bytes are compared apart so that a table of another
    // version gets its own message.
    if (std::memcmp(bytes.data(), kMagic, 6) != 0) {
        error = "it is no landmark table";
        return false;
    }
    if (bytes[6] != 0 || bytes[7] != 1) {
        error = "it is a landmark table of another version";
        return false;
    }
    const uint32_t count = GetU32(bytes, 8), rawSize = GetU32(bytes, 12), packedSize = GetU32(bytes, 16);
    const uint32_t crc = GetU32(bytes, 20);
    // A landmark takes at least five payload bytes (kind, word and three varints), so a larger
    // count cannot fit; this also bounds the reserve in DecodePayload.
    if (rawSize > kMaxPayload || count > rawSize / 5) {
        error = "its header is damaged (" + std::to_string(count) + " landmarks in " + std::to_string(rawSize) +
                " bytes)";
        return false;
    }
    // Summed in 64 bits so that a packed size near the 32-bit limit cannot wrap.
    const uint64_t whole = kHeaderSize + uint64_t{packedSize};
    if (bytes.size() < whole) {
        error = "it is cut short: " + std::to_string(bytes.size()) + " bytes of " + std::to_string(whole);
        return false;
    }
    if (bytes.size() > whole) {
        error = "it has " + std::to_string(bytes.size() - whole) + " bytes after its end";
        return false;
    }
    std::string raw;
    if (!Decompress(bytes, kHeaderSize, rawSize, raw, error))
        return false;
    if (lzma_crc32(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), 0) != crc) {
        error = "its data is damaged (the check sum does not match)";
        return false;
    }
    // Decoded into a local vector and moved over only on success, so a half-read table is never
    // handed back.
    std::vector<Landmark> out;
    if (!DecodePayload(raw, count, out, error))
        return false;
    landmarks = std::move(out);
    return true;
}

bool LoadLandmarkTable(const std::string& path, std::vector<Landmark>& landmarks, std::string& error)
{
    std::string bytes, why;
    // The read error is passed on as it is; only a bad table gets the wrapped message with the
    // path.
    if (!ReadWholeFile(path, bytes, why)) {
        error = why;
        return false;
    }
    if (!ReadLandmarkTable(bytes, landmarks, why)) {
        error = "The landmark table " + path + " can't be used: " + why + ".";
        return false;
    }
    return true;
}

// Plain concatenation: the folder must already end in "/".
std::string LandmarkTablePath(const std::string& dataFolder) { return dataFolder + "landmarks.brkl"; }
