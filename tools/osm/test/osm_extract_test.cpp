// The extract's square files: what is written reads back the same, the same square gives the
// same bytes, and every kind of damage gives a clear error instead of a crash.
#include "OsmExtract.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <sys/stat.h>

// Every operator new of this test program is counted, so that a test can see the most memory the
// reader held at once while it read a file.
namespace {
std::atomic<bool> g_watching{false};
std::atomic<int64_t> g_live{0}, g_peak{0};
} // namespace

// Every plain form is replaced, so that what one form allocates another frees in the same way.
namespace {
void* CountedAllocation(size_t size) noexcept
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        return nullptr;
    const int64_t live = g_live += static_cast<int64_t>(malloc_usable_size(p));
    if (g_watching) {
        int64_t peak = g_peak;
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return p;
}
void CountedRelease(void* p) noexcept
{
    if (p != nullptr)
        g_live -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}
} // namespace

void* operator new(size_t size)
{
    if (void* p = CountedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    if (void* p = CountedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* p) noexcept { CountedRelease(p); }
void operator delete[](void* p) noexcept { CountedRelease(p); }
void operator delete(void* p, size_t) noexcept { CountedRelease(p); }
void operator delete[](void* p, size_t) noexcept { CountedRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }

namespace {

// The most memory held at once by operator new while the call ran, beyond what was held before.
template <typename Call>
int64_t PeakBytesDuring(Call call)
{
    const int64_t before = g_live;
    g_peak = before;
    g_watching = true;
    call();
    g_watching = false;
    return g_peak - before;
}

std::vector<uint8_t> FixtureBytes(const std::string& name)
{
    const std::string text = TempDir::Read(std::string(BRACKWOLD_OSM_FIXTURES) + "/" + name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

OsmSquare SampleSquare()
{
    OsmSquare s;
    s.features.push_back({OsmKind::Path, 0, {{{328510, 505962}, {328400, 506100}, {328390, 506300}}}});
    s.features.push_back({OsmKind::Secondary, kOsmBridge, {{{328510, 505962}, {328600, 505900}}, {{1, 2}, {-5, 7}}}});
    s.features.push_back({OsmKind::Wood, 0, {{{300000, 500000}, {300100, 500000}, {300100, 500100}},
                                              {{300020, 500020}, {300050, 500020}, {300050, 500050}}}});
    s.features.push_back({OsmKind::Parking, 0, {{{1234567, 99}}}});
    s.features.push_back({OsmKind::Stream, kOsmIntermittent | kOsmTunnel, {{{-100, -100}, {INT32_MAX, INT32_MIN}}}});
    s.features.push_back({OsmKind::Steps, 0, {{{5, 5}, {6, 6}}}});
    return s;
}

bool SameSquare(const OsmSquare& a, const OsmSquare& b)
{
    if (a.features.size() != b.features.size())
        return false;
    for (size_t i = 0; i < a.features.size(); ++i) {
        const OsmFeature &x = a.features[i], &y = b.features[i];
        if (x.kind != y.kind || x.flags != y.flags || x.parts != y.parts)
            return false;
    }
    return true;
}

// A file with a sound container around the payload given, to reach the payload's own checks.
std::vector<uint8_t> FileAround(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> packed(lzma_stream_buffer_bound(payload.size()));
    size_t used = 0;
    EXPECT_EQ(LZMA_OK, lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, payload.data(), payload.size(),
                                               packed.data(), &used, packed.size()));
    packed.resize(used);
    std::vector<uint8_t> out = {'B', 'R', 'K', 'O', 'S', 'M', 0, 1};
    for (uint32_t v : {static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(used)})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

} // namespace

TEST(OsmExtract, WrittenSquareReadsBackTheSame)
{
    TempDir dir;
    const OsmSquare in = SampleSquare();
    std::string error;
    ASSERT_TRUE(WriteOsmSquare(dir / "NY.osmx", in, error)) << error;
    OsmSquare out;
    ASSERT_TRUE(ReadOsmSquare(dir / "NY.osmx", out, error)) << error;
    EXPECT_TRUE(SameSquare(in, out));

    // An empty square too.
    ASSERT_TRUE(WriteOsmSquare(dir / "HP.osmx", OsmSquare{}, error)) << error;
    ASSERT_TRUE(ReadOsmSquare(dir / "HP.osmx", out, error)) << error;
    EXPECT_TRUE(out.features.empty());
}

TEST(OsmExtract, SameSquareGivesSameBytesAndRewritesInPlace)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteOsmSquare(dir / "a.osmx", SampleSquare(), error)) << error;
    ASSERT_TRUE(WriteOsmSquare(dir / "b.osmx", SampleSquare(), error)) << error;
    EXPECT_EQ(TempDir::Read(dir / "a.osmx"), TempDir::Read(dir / "b.osmx"));
    // Writing over an existing file replaces it whole and leaves no temporary file beside it.
    OsmSquare small;
    small.features.push_back({OsmKind::Station, 0, {{{1, 1}}}});
    ASSERT_TRUE(WriteOsmSquare(dir / "a.osmx", small, error)) << error;
    OsmSquare back;
    ASSERT_TRUE(ReadOsmSquare(dir / "a.osmx", back, error)) << error;
    EXPECT_TRUE(SameSquare(small, back));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(2u, files);
}

TEST(OsmExtract, MalformedFeaturesAreNotWritten)
{
    TempDir dir;
    const struct {
        const char* name;
        OsmFeature feature;
        const char* error;
    } cases[] = {
        {"line of one point", {OsmKind::Path, 0, {{{1, 1}}}}, "path part of 1 points"},
        {"ring of two points", {OsmKind::Wood, 0, {{{1, 1}, {2, 2}}}}, "wood part of 2 points"},
        {"point of two points", {OsmKind::Parking, 0, {{{1, 1}, {2, 2}}}}, "parking part of 2 points"},
        {"point in two parts", {OsmKind::Station, 0, {{{1, 1}}, {{2, 2}}}}, "station feature with 2 parts"},
        {"no parts", {OsmKind::Minor, 0, {}}, "minor feature with 0 parts"},
        {"unknown kind", {static_cast<OsmKind>(kOsmKindCount), 0, {{{1, 1}, {2, 2}}}}, "unknown kind"},
    };
    for (const auto& c : cases) {
        OsmSquare s;
        s.features.push_back(c.feature);
        std::string error;
        EXPECT_FALSE(WriteOsmSquare(dir / "x.osmx", s, error)) << c.name;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.name << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.osmx")) << c.name;
    }
}

TEST(OsmExtract, DamagedFilesGiveClearErrors)
{
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(EncodeOsmSquare(SampleSquare(), good, error)) << error;
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto flipped = [&](size_t at) {
        auto b = good;
        b[at] ^= 0x55;
        return b;
    };
    auto statedLength = [&](int change) {
        auto b = good;
        uint32_t v = 0;
        std::memcpy(&v, b.data() + 8, 4);  // little-endian, as on the machines the tests run on
        v += change;
        std::memcpy(b.data() + 8, &v, 4);
        return b;
    };
    auto longer = good;
    longer.push_back(0);
    // Payloads inside a sound container: feature count, structure length, structure, coordinates.
    const std::vector<uint8_t> tooManyFeatures = {5, 0};
    const std::vector<uint8_t> structureTooLong = {1, 40, 0, 0};
    const std::vector<uint8_t> badKind = {1, 4, 200, 0, 1, 2, 0, 0, 2, 2};
    const std::vector<uint8_t> pointsBeyondData = {1, 4, 0, 0, 1, 100, 0, 0};
    const std::vector<uint8_t> lineOfOnePoint = {1, 4, 0, 0, 1, 1, 2, 2};
    const std::vector<uint8_t> coordinatesLeftOver = {1, 4, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2};
    const std::vector<uint8_t> coordinateOverflow = {
        1, 4, 0, 0, 1, 2, 0xfe, 0xff, 0xff, 0xff, 0x0f, 0, 0xfe, 0xff, 0xff, 0xff, 0x0f, 0};
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a Brackwold OpenStreetMap extract"},
        {"another file", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a Brackwold"},
        {"later version", [&] { auto b = good; b[7] = 3; return b; }(), "format version 3 is not known"},
        {"cut in the header", cut(11), "cut short in its header"},
        {"cut after the header", cut(16), "cut short"},
        {"cut in the middle", cut(good.size() / 2), "cut short"},
        {"last byte missing", cut(good.size() - 1), "cut short"},
        {"a byte after the end", longer, "1 bytes after its end"},
        {"stated length absurd", [&] { auto b = good; b[11] = 0x7f; return b; }(), "header is damaged"},
        {"stated length short", statedLength(-1), "longer than its header says"},
        {"stated length long", statedLength(1), "shorter than its header says"},
        {"damaged stream start", flipped(16), "compressed data is damaged"},
        {"damaged stream middle", flipped(16 + (good.size() - 16) / 2), "compressed data is damaged"},
        {"too many features", FileAround(tooManyFeatures), "feature table is damaged"},
        {"structure too long", FileAround(structureTooLong), "feature table is damaged"},
        {"unknown kind", FileAround(badKind), "feature 1 of its table is damaged"},
        {"points beyond the data", FileAround(pointsBeyondData), "more points than the file holds"},
        {"line of one point", FileAround(lineOfOnePoint), "motorway part of 1 points"},
        {"coordinates left over", FileAround(coordinatesLeftOver), "bytes after its last feature"},
        {"coordinate overflow", FileAround(coordinateOverflow), "coordinates of feature 1 are damaged"},
    };
    for (const auto& c : cases) {
        OsmSquare out;
        out.features.push_back({OsmKind::Path, 0, {{{1, 1}, {2, 2}}}});
        std::string why;
        EXPECT_FALSE(DecodeOsmSquare(c.bytes, out, why)) << c.name;
        EXPECT_NE(std::string::npos, why.find(c.error)) << c.name << ": " << why;
        EXPECT_TRUE(out.features.empty()) << c.name;
    }
}

TEST(OsmExtract, ReadingNamesTheFileAndItsFault)
{
    TempDir dir;
    OsmSquare out;
    std::string error;
    EXPECT_FALSE(ReadOsmSquare(dir / "missing.osmx", out, error));
    EXPECT_NE(std::string::npos, error.find("cannot open")) << error;
    EXPECT_NE(std::string::npos, error.find("missing.osmx: No such file")) << error;

    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodeOsmSquare(SampleSquare(), good, error)) << error;
    TempDir::Write(dir / "SD.osmx", std::string(good.begin(), good.begin() + good.size() - 10));
    EXPECT_FALSE(ReadOsmSquare(dir / "SD.osmx", out, error));
    EXPECT_NE(std::string::npos, error.find("SD.osmx: it is cut short")) << error;

    std::filesystem::create_directory(dir / "SE.osmx");
    EXPECT_FALSE(ReadOsmSquare(dir / "SE.osmx", out, error));
    EXPECT_NE(std::string::npos, error.find("SE.osmx: Is a directory")) << error;

    // A pipe in a file's place is refused at once, not waited on.
    ASSERT_EQ(0, ::mkfifo((dir / "SF.osmx").c_str(), 0600));
    EXPECT_FALSE(ReadOsmSquare(dir / "SF.osmx", out, error));
    EXPECT_NE(std::string::npos, error.find("SF.osmx: not a plain file")) << error;
}

// Files made to make the reader allocate: counts and lengths far beyond the bytes the file holds
// are refused before anything is allocated for them.
TEST(OsmExtract, HostileFilesAreRefusedWithoutLargeAllocations)
{
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(EncodeOsmSquare(SampleSquare(), good, error)) << error;
    auto stated = [&](uint32_t length) {
        auto b = good;
        for (int i = 0; i < 4; ++i)
            b[8 + i] = static_cast<uint8_t>(length >> (8 * i));
        return b;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        // 7 KB of xz that unpack to a 50 MB table claiming 50 million features.
        {"many features", FixtureBytes("hostile-many-features.osmx"), "header is damaged"},
        // 7 KB of xz that unpack to one line of 25 million points.
        {"many points", FixtureBytes("hostile-many-points.osmx"), "header is damaged"},
        // A sound file whose header states a payload of a gibibyte.
        {"lying length", stated(1u << 30), "header is damaged"},
        {"lying length, within a kibibyte", stated(static_cast<uint32_t>(good.size() + 1000)),
         "shorter than its header says"},
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.bytes.size(), 10000u) << c.name;
        OsmSquare out;
        std::string why;
        bool read = true;
        const int64_t peak = PeakBytesDuring([&] { read = DecodeOsmSquare(c.bytes, out, why); });
        EXPECT_FALSE(read) << c.name;
        EXPECT_NE(std::string::npos, why.find(c.error)) << c.name << ": " << why;
        EXPECT_LT(peak, 1 << 20) << c.name;
    }
}

// The payload's own counts: a count the remaining bytes cannot hold is refused before it is
// allocated, and a difference that would carry a coordinate past any whole-metre value is damage.
TEST(OsmExtract, HostilePayloadsAreRefusedWithoutLargeAllocations)
{
    const struct {
        const char* name;
        std::vector<uint8_t> payload;
        const char* error;
    } cases[] = {
        // A billion features in a table of four bytes.
        {"a billion features", {0x80, 0x94, 0xeb, 0xdc, 0x03, 4, 0, 0, 1, 2, 0, 0, 0, 0}, "feature table is damaged"},
        // One motorway, its one part claiming 500 million points, four bytes of coordinates.
        {"500 million points", {1, 8, 0, 0, 1, 0x80, 0xca, 0xb5, 0xee, 0x01, 0, 0, 0, 0},
         "more points than the file holds"},
        // A billion parts.
        {"a billion parts", {1, 8, 0, 0, 0x80, 0x94, 0xeb, 0xdc, 0x03, 2, 0, 0, 0, 0},
         "feature 1 of its table is damaged"},
        // A first point at east 1, then a difference of 2^63 - 1 metres.
        {"difference past any coordinate", {1, 4, 0, 0, 1, 2, 2, 0, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0},
         "coordinates of feature 1 are damaged"},
        // A first point at east -1, then a difference of -2^63 metres.
        {"difference of minus 2^63", {1, 4, 0, 0, 1, 2, 1, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0},
         "coordinates of feature 1 are damaged"},
    };
    for (const auto& c : cases) {
        OsmSquare out;
        out.features.push_back({OsmKind::Path, 0, {{{1, 1}, {2, 2}}}});
        std::string why;
        bool read = true;
        const int64_t peak =
            PeakBytesDuring([&] { read = DecodeOsmPayload(c.payload.data(), c.payload.size(), out, why); });
        EXPECT_FALSE(read) << c.name;
        EXPECT_NE(std::string::npos, why.find(c.error)) << c.name << ": " << why;
        EXPECT_TRUE(out.features.empty()) << c.name;
        EXPECT_LT(peak, 1 << 16) << c.name;
    }
}

TEST(OsmExtract, PayloadAloneReadsBackTheSame)
{
    std::vector<uint8_t> payload;
    std::string error;
    ASSERT_TRUE(EncodeOsmPayload(SampleSquare(), payload, error)) << error;
    OsmSquare out;
    ASSERT_TRUE(DecodeOsmPayload(payload.data(), payload.size(), out, error)) << error;
    EXPECT_TRUE(SameSquare(SampleSquare(), out));
}

TEST(OsmExtract, ThePlainFormReadsBackTheSameAndRefusesEveryCutAndDamage)
{
    std::vector<uint8_t> packed, plain, again;
    std::string error;
    ASSERT_TRUE(EncodeOsmSquare(SampleSquare(), packed, error)) << error;
    ASSERT_TRUE(PlainOsmSquareFile(packed, plain, error)) << error;
    EXPECT_EQ(plain[7], 2);
    OsmSquare out;
    ASSERT_TRUE(DecodeOsmSquare(plain, out, error)) << error;
    EXPECT_TRUE(SameSquare(SampleSquare(), out));
    // Made again from itself it stays as it is.
    ASSERT_TRUE(PlainOsmSquareFile(plain, again, error)) << error;
    EXPECT_TRUE(again == plain);

    // Every cut and every flipped byte is refused with a message, never read as other features.
    for (size_t cut = 0; cut < plain.size(); ++cut) {
        const std::vector<uint8_t> part(plain.begin(), plain.begin() + static_cast<ptrdiff_t>(cut));
        error.clear();
        EXPECT_FALSE(DecodeOsmSquare(part, out, error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
    for (size_t i = 8; i < plain.size(); ++i) {
        std::vector<uint8_t> damaged = plain;
        damaged[i] ^= 0x20;
        error.clear();
        EXPECT_FALSE(DecodeOsmSquare(damaged, out, error)) << i;
        EXPECT_FALSE(error.empty()) << i;
    }
    std::vector<uint8_t> longer = plain;
    longer.push_back(0);
    EXPECT_FALSE(DecodeOsmSquare(longer, out, error));
    EXPECT_NE(error.find("after its end"), std::string::npos) << error;
    // A damaged compressed file gives no plain one.
    std::vector<uint8_t> broken = packed;
    broken[broken.size() / 2] ^= 0x55;
    EXPECT_FALSE(PlainOsmSquareFile(broken, plain, error));
}

namespace {

// The features of the square whose kinds are in keep, in their order.
OsmSquare OnlyKinds(const OsmSquare& in, OsmKindSet keep)
{
    OsmSquare out;
    for (const OsmFeature& f : in.features) {
        if ((keep & OsmKindBit(f.kind)) != 0)
            out.features.push_back(f);
    }
    return out;
}

} // namespace

TEST(OsmExtract, ReadingSomeKindsKeepsExactlyThoseAndRefusesWhatTheWholeReadRefuses)
{
    TempDir temp;
    std::string error;
    ASSERT_TRUE(WriteOsmSquare(temp / "NY.osmx", SampleSquare(), error)) << error;
    const OsmKindSet roadsAndWaters = OsmKindBit(OsmKind::Secondary) | OsmKindBit(OsmKind::Stream) |
                                      OsmKindBit(OsmKind::Wood);
    for (OsmKindSet keep : {kAllOsmKinds, roadsAndWaters, OsmKindBit(OsmKind::Steps), OsmKindSet(0),
                            kAllOsmKinds & ~OsmKindBit(OsmKind::Path)}) {
        OsmSquare out;
        ASSERT_TRUE(ReadOsmSquare(temp / "NY.osmx", out, error, keep)) << error;
        EXPECT_TRUE(SameSquare(OnlyKinds(SampleSquare(), keep), out)) << keep;
    }

    // Every cut and every flipped byte of the payload gives the same refusal whatever is kept,
    // and what the whole read accepts, the partial one keeps the kinds of.
    std::vector<uint8_t> payload;
    ASSERT_TRUE(EncodeOsmPayload(SampleSquare(), payload, error)) << error;
    auto same = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
        OsmSquare whole, part;
        std::string wholeError, partError;
        const bool read = DecodeOsmPayload(bytes.data(), bytes.size(), whole, wholeError);
        EXPECT_EQ(read, DecodeOsmPayload(bytes.data(), bytes.size(), part, partError, roadsAndWaters)) << what;
        EXPECT_EQ(wholeError, partError) << what;
        EXPECT_TRUE(SameSquare(OnlyKinds(whole, roadsAndWaters), part)) << what;
    };
    for (size_t cut = 0; cut <= payload.size(); ++cut)
        same(std::vector<uint8_t>(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(cut)), "cut " + std::to_string(cut));
    for (size_t i = 0; i < payload.size(); ++i) {
        for (uint8_t flip : {0x01, 0x20, 0x80}) {
            std::vector<uint8_t> damaged = payload;
            damaged[i] ^= flip;
            same(damaged, "byte " + std::to_string(i) + " ^ " + std::to_string(flip));
        }
    }
}

TEST(OsmExtract, KindsLeftOutOfAReadTakeNoMemory)
{
    // Many long paths and one road: reading the road alone holds little more than the file.
    // Points wandering at random, so that the compressed form stays within what it may expand to.
    OsmSquare square;
    uint32_t seed = 12345;
    auto step = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 16) % 200);
    };
    for (int i = 0; i < 2000; ++i) {
        OsmFeature f{OsmKind::Path, 0, {{}}};
        for (int p = 0; p < 100; ++p)
            f.parts[0].push_back({300000 + i * 10 + p * 50 + step(), 500000 + p * 70 + step()});
        square.features.push_back(std::move(f));
    }
    square.features.push_back({OsmKind::Primary, 0, {{{300000, 500000}, {301000, 501000}}}});
    TempDir temp;
    std::string error;
    std::vector<uint8_t> packed, plain;
    ASSERT_TRUE(EncodeOsmSquare(square, packed, error)) << error;
    ASSERT_TRUE(PlainOsmSquareFile(packed, plain, error)) << error;
    TempDir::Write(temp / "TQ.osmx", std::string(plain.begin(), plain.end()));
    OsmSquare whole, road;
    const int64_t wholePeak = PeakBytesDuring([&] { EXPECT_TRUE(ReadOsmSquare(temp / "TQ.osmx", whole, error)); });
    const int64_t roadPeak = PeakBytesDuring(
        [&] { EXPECT_TRUE(ReadOsmSquare(temp / "TQ.osmx", road, error, OsmKindBit(OsmKind::Primary))); });
    ASSERT_EQ(road.features.size(), 1u);
    EXPECT_EQ(road.features[0].kind, OsmKind::Primary);
    EXPECT_GT(wholePeak, int64_t(2000 * 100 * sizeof(OsmPoint)));
    // The file's bytes once, and the largest path's room.
    EXPECT_LT(roadPeak, static_cast<int64_t>(plain.size()) + 64 * 1024) << wholePeak;
}
