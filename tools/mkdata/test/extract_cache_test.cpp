// The live map's cache of extracts: its bound in bytes covers the extracts it has dropped while a
// drawing still holds them, and those it keeps; what nobody holds any more stops counting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "render/ExtractCache.h"

namespace {

// Squares of one line of a given number of points, and the reads made of each.
struct FakeReader {
    std::map<std::string, int> reads;
    CExtractCache::Reader Reader()
    {
        return [this](const std::string& letters, OsmKindSet) {
            ++reads[letters];
            auto square = std::make_shared<OsmSquare>();
            OsmFeature f;
            f.kind = OsmKind::Path;
            f.parts.push_back(std::vector<OsmPoint>(1000, OsmPoint{1, 2}));
            square->features.push_back(std::move(f));
            return LoadedSquare{square, ""};
        };
    }
};

size_t OneSquare()
{
    FakeReader reader;
    return SquareBytes(*reader.Reader()("NY", kAllOsmKinds).square);
}

TEST(ExtractCache, SquareBytesGrowWithThePointsAndTheBlocks)
{
    OsmSquare s;
    const size_t empty = SquareBytes(s);
    OsmFeature f;
    f.parts.push_back(std::vector<OsmPoint>(100));
    s.features.push_back(f);
    const size_t one = SquareBytes(s);
    EXPECT_GE(one, empty + 100 * sizeof(OsmPoint));
    s.features.push_back(f);
    EXPECT_GE(SquareBytes(s), one + 100 * sizeof(OsmPoint));
}

TEST(ExtractCache, KeepsWhatFitsAndReadsEachSquareOnce)
{
    FakeReader reader;
    CExtractCache cache(3 * OneSquare());
    for (int round = 0; round < 3; ++round) {
        for (const char* letters : {"NY", "NZ", "SD"})
            EXPECT_TRUE(cache.Get(letters, kAllOsmKinds, reader.Reader()).square);
    }
    EXPECT_EQ((std::map<std::string, int>{{"NY", 1}, {"NZ", 1}, {"SD", 1}}), reader.reads);
    EXPECT_EQ(3 * OneSquare(), cache.BytesInUse());
    // A read with every kind serves a coarser view's fewer kinds.
    EXPECT_TRUE(cache.Has("NY", OsmKindBit(OsmKind::Wood)));
    cache.Get("NY", OsmKindBit(OsmKind::Wood), reader.Reader());
    EXPECT_EQ(1, reader.reads["NY"]);
}

TEST(ExtractCache, ExtractsDroppedButHeldCountAgainstTheBound)
{
    FakeReader reader;
    const size_t one = OneSquare();
    CExtractCache cache(2 * one + one / 2);
    // A drawing holds NY while NZ and SD are read: NY is dropped, but its memory is in use, so
    // the cache keeps no more than SD beside it.
    LoadedSquare held = cache.Get("NY", kAllOsmKinds, reader.Reader());
    cache.Get("NZ", kAllOsmKinds, reader.Reader());
    cache.Get("SD", kAllOsmKinds, reader.Reader());
    EXPECT_FALSE(cache.Has("NY", kAllOsmKinds));
    EXPECT_FALSE(cache.Has("NZ", kAllOsmKinds));
    EXPECT_TRUE(cache.Has("SD", kAllOsmKinds));
    EXPECT_EQ(2 * one, cache.BytesInUse());
    // Let go, NY stops counting: NZ read again fits beside SD.
    held = LoadedSquare();
    EXPECT_EQ(one, cache.BytesInUse());
    cache.Get("NZ", kAllOsmKinds, reader.Reader());
    EXPECT_EQ(2, reader.reads["NZ"]);
    EXPECT_TRUE(cache.Has("SD", kAllOsmKinds));
    EXPECT_EQ(2 * one, cache.BytesInUse());
}

TEST(ExtractCache, HeldSquaresBeyondTheBoundEmptyTheCacheButTheOneJustRead)
{
    FakeReader reader;
    const size_t one = OneSquare();
    CExtractCache cache(2 * one + one / 2);
    std::vector<LoadedSquare> held;
    for (const char* letters : {"NX", "NY", "NZ", "SD"})
        held.push_back(cache.Get(letters, kAllOsmKinds, reader.Reader()));
    EXPECT_TRUE(cache.Has("SD", kAllOsmKinds));
    EXPECT_FALSE(cache.Has("NZ", kAllOsmKinds));
    EXPECT_EQ(4 * one, cache.BytesInUse());
    held.clear();
    EXPECT_EQ(one, cache.BytesInUse());
    // A lower bound drops even the last one; a square still held stays counted, once.
    LoadedSquare sd = cache.Get("SD", kAllOsmKinds, reader.Reader());
    cache.SetLimit(0);
    EXPECT_FALSE(cache.Has("SD", kAllOsmKinds));
    EXPECT_EQ(one, cache.BytesInUse());
    sd = LoadedSquare();
    EXPECT_EQ(0u, cache.BytesInUse());
}

TEST(ExtractCache, AFailedReadIsKeptWithItsMessageAndTakesNothing)
{
    int reads = 0;
    CExtractCache cache(OneSquare());
    auto damaged = [&reads](const std::string&, OsmKindSet) {
        ++reads;
        return LoadedSquare{nullptr, "damaged"};
    };
    EXPECT_EQ("damaged", cache.Get("TQ", kAllOsmKinds, damaged).error);
    EXPECT_EQ("damaged", cache.Get("TQ", kAllOsmKinds, damaged).error);
    EXPECT_EQ(1, reads);
    EXPECT_EQ(0u, cache.BytesInUse());
}

TEST(ExtractCache, ARoomIsMadeBeforeTheReadByTheSizeExpected)
{
    const size_t one = OneSquare();
    FakeReader reader;
    CExtractCache cache(2 * one + one / 2);
    cache.Get("NY", kAllOsmKinds, reader.Reader());
    cache.Get("NZ", kAllOsmKinds, reader.Reader());
    std::vector<bool> keptDuringRead;
    auto read = [&](const std::string& letters, OsmKindSet kinds) {
        keptDuringRead = {cache.Has("NY", kAllOsmKinds), cache.Has("NZ", kAllOsmKinds)};
        return reader.Reader()(letters, kinds);
    };
    cache.Get("SD", kAllOsmKinds, read, [one](const std::string&, OsmKindSet) { return one; });
    EXPECT_EQ((std::vector<bool>{false, true}), keptDuringRead);
    EXPECT_EQ(2 * one, cache.BytesInUse());
    // The size of an earlier read counts likewise: NY (under way) comes back, NZ goes first.
    cache.Get("NY", kAllOsmKinds, read);
    EXPECT_EQ((std::vector<bool>{true, false}), keptDuringRead);
    EXPECT_TRUE(cache.Has("SD", kAllOsmKinds));
}

// A read by another thread while this one holds NY: it waits for NY to be let go when the two
// would not fit under the bound together, judging the new square by the size of an earlier read of
// it, else by the estimate given.
TEST(ExtractCache, AReadWaitsForRoomWhileAnotherCallerHoldsAnExtract)
{
    const size_t one = OneSquare();
    struct Case {
        const char* name;
        size_t limit;
        bool readBefore; // NZ read and dropped before, its size known
        size_t estimate;
        bool waits;
    } cases[] = {
        {"room for both", 2 * one + one / 2, false, one, false},
        {"no room by the estimate", one + one / 2, false, one, true},
        {"no room by the earlier read, whatever the estimate", one + one / 2, true, 0, true},
        {"no size known counts as none", one + one / 2, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReader reader;
        CExtractCache cache(c.limit);
        if (c.readBefore)
            cache.Get("NZ", kAllOsmKinds, reader.Reader());
        LoadedSquare held = cache.Get("NY", kAllOsmKinds, reader.Reader());
        EXPECT_FALSE(c.readBefore && cache.Has("NZ", kAllOsmKinds));
        std::atomic<bool> letGo{false};
        bool readWhileHeld = false;
        std::promise<void> readDone;
        auto read = [&](const std::string& letters, OsmKindSet kinds) {
            readWhileHeld = !letGo;
            LoadedSquare out = reader.Reader()(letters, kinds);
            readDone.set_value();
            return out;
        };
        std::thread other([&] {
            auto estimate = [&c](const std::string&, OsmKindSet) { return c.estimate; };
            EXPECT_TRUE(cache.Get("NZ", kAllOsmKinds, read, estimate).square);
        });
        // A read that does not wait ends at once; one that waits has not begun a while later.
        readDone.get_future().wait_for(c.waits ? std::chrono::milliseconds(200) : std::chrono::seconds(5));
        letGo = true;
        held = LoadedSquare();
        other.join();
        EXPECT_EQ(!c.waits, readWhileHeld);
    }
}

} // namespace
