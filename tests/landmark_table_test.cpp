// The landmark table's file: a round trip, a cut or damaged table refused with a clear message at
// every length and every byte, and the committed table holding the walker's landmarks.
#include <gtest/gtest.h>

#include <algorithm>

#include "TempDir.h"
#include "data/LandmarkTable.h"

namespace {

// The source-directory macro has to come from the build, so this last test reads the table kept
// with the sources rather than one written here.
const std::string kCommitted = std::string(BRACKWOLD_SOURCE_DIR) + "/data/landmarks/landmarks.brkl";

// Covers several kinds and words, a name with a slash and a landmark at easting and northing 0, so
// the round trip checks edge values as well as ordinary ones.
std::vector<Landmark> Small()
{
    return {
        {LandmarkKind::Water, LandmarkWord::Tarn, 334805, 515257, "Red Tarn"},
        {LandmarkKind::Hut, LandmarkWord::Bothy, 298100, 795807, "Corrour Bothy"},
        {LandmarkKind::Parking, LandmarkWord::CarPark, 264725, 355595, "Pen y Pass"},
        {LandmarkKind::Water, LandmarkWord::Llyn, 264507, 359597, "Llyn Padarn/Padarn Lake"},
        {LandmarkKind::Locality, LandmarkWord::Locality, 0, 0, "Nowhere"},
    };
}

// EXPECT rather than ASSERT marks a failed write as a test failure but still returns whatever
// bytes were produced, so a helper that returns a value can use it.
std::string Bytes(const std::vector<Landmark>& landmarks)
{
    std::string bytes, error;
    EXPECT_TRUE(WriteLandmarkTable(landmarks, bytes, error)) << error;
    return bytes;
}

// Compares all five fields that Small sets.
bool Same(const Landmark& a, const Landmark& b)
{
    return a.kind == b.kind && a.word == b.word && a.east == b.east && a.north == b.north && a.name == b.name;
}

} // namespace

TEST(LandmarkTable, RoundTrip)
{
    const std::vector<Landmark> small = Small();
    std::vector<Landmark> back;
    std::string error;
    ASSERT_TRUE(ReadLandmarkTable(Bytes(small), back, error)) << error;
    ASSERT_EQ(back.size(), small.size());
    for (size_t i = 0; i < small.size(); ++i)
        EXPECT_TRUE(Same(back[i], small[i])) << i;
    // back still holds five entries from the read above, so an empty result here shows that
    // reading replaces the output rather than appending to it.
    ASSERT_TRUE(ReadLandmarkTable(Bytes({}), back, error)) << error;
    EXPECT_TRUE(back.empty());
}

TEST(LandmarkTable, WhatCannotBeWrittenIsRefused)
{
    std::string bytes, error;
    // Each record breaks one limit: a negative easting, a northing of 1300000, an empty name, or a
    // 256-character name. Each must be refused with the same "can't be written" wording.
    for (const Landmark& bad : {Landmark{LandmarkKind::Water, LandmarkWord::Lake, -1, 5, "West of the grid"},
                                Landmark{LandmarkKind::Water, LandmarkWord::Lake, 5, 1300000, "North of it"},
                                Landmark{LandmarkKind::Water, LandmarkWord::Lake, 5, 5, ""},
                                Landmark{LandmarkKind::Water, LandmarkWord::Lake, 5, 5, std::string(256, 'a')}}) {
        EXPECT_FALSE(WriteLandmarkTable({bad}, bytes, error)) << bad.name;
        EXPECT_NE(error.find("can't be written"), std::string::npos) << error;
    }
}

TEST(LandmarkTable, EveryCutIsRefused)
{
    const std::string whole = Bytes(Small());
    for (size_t length = 0; length < whole.size(); ++length) {
        // back starts with one element so that the check below shows a failed read empties the
        // output instead of leaving stale entries.
        std::vector<Landmark> back(1);
        std::string error;
        EXPECT_FALSE(ReadLandmarkTable(whole.substr(0, length), back, error)) << length;
        EXPECT_FALSE(error.empty()) << length;
        EXPECT_TRUE(back.empty()) << length;
    }
    std::string error;
    std::vector<Landmark> back;
    // A 10-byte prefix stops inside the header and gets a message naming its length. Dropping only
    // the last byte stops in the body and gets a different prefix. One extra byte is reported as a
    // count of trailing bytes.
    EXPECT_FALSE(ReadLandmarkTable(whole.substr(0, 10), back, error));
    EXPECT_EQ(error, "it is cut short in its header (10 bytes)");
    EXPECT_FALSE(ReadLandmarkTable(whole.substr(0, whole.size() - 1), back, error));
    EXPECT_EQ(error.find("it is cut short: "), 0u) << error;
    EXPECT_FALSE(ReadLandmarkTable(whole + "x", back, error));
    EXPECT_EQ(error, "it has 1 bytes after its end");
}

TEST(LandmarkTable, EveryDamagedByteIsRefused)
{
    const std::string whole = Bytes(Small());
    for (size_t at = 0; at < whole.size(); ++at) {
        // XOR with 0x01, 0x80 and 0xFF changes the lowest bit, the highest bit and every bit of
        // each byte in turn. Any one of these changes, anywhere in the file, must be refused.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string damaged = whole;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            std::vector<Landmark> back;
            std::string error;
            EXPECT_FALSE(ReadLandmarkTable(damaged, back, error)) << at << " ^ " << int(flip);
            EXPECT_FALSE(error.empty()) << at;
        }
    }
    std::string other = whole;
    // The test expects byte 7 set to 2 to be reported as another version, not as damage.
    other[7] = 2;
    std::vector<Landmark> back;
    std::string error;
    EXPECT_FALSE(ReadLandmarkTable(other, back, error));
    EXPECT_EQ(error, "it is a landmark table of another version");
    // Forty bytes of 'x' are past the header length, so they get the not-a-table message rather
    // than a cut-short one.
    EXPECT_FALSE(ReadLandmarkTable(std::string(40, 'x'), back, error));
    EXPECT_EQ(error, "it is no landmark table");
}

TEST(LandmarkTable, LoadingNamesTheFile)
{
    TempDir dir;
    const std::string path = dir / "landmarks.brkl";
    // The 30-byte prefix makes the load fail during reading, and the message must start with the
    // path followed by the reader's own reason.
    TempDir::Write(path, Bytes(Small()).substr(0, 30));
    std::vector<Landmark> back;
    std::string error;
    EXPECT_FALSE(LoadLandmarkTable(path, back, error));
    EXPECT_EQ(error.find("The landmark table " + path + " can't be used: it is cut short"), 0u) << error;
    EXPECT_FALSE(LoadLandmarkTable(dir / "missing.brkl", back, error));
    EXPECT_NE(error.find("missing.brkl"), std::string::npos) << error;
    EXPECT_EQ(LandmarkTablePath("/data/"), "/data/landmarks.brkl");
}

TEST(LandmarkTable, ReferencesAreSixFigures)
{
    // 334805 keeps the hundred-metre digits of 34805, giving 348. 515257 keeps those of 15257,
    // giving 152. The two letters come from the 100 km square.
    EXPECT_EQ(LandmarkReference(334805, 515257), "NY348152");
    EXPECT_EQ(LandmarkReference(298100, 795807), "NN981958");
    EXPECT_EQ(LandmarkReference(-5, 100), "");
    EXPECT_EQ(LandmarkReference(650000, 1250000), "");  // a blank entry of the square table
}

// The committed table: whole, and holding the landmarks the walker names.
TEST(LandmarkTable, TheCommittedTableHoldsTheWalkersLandmarks)
{
    std::vector<Landmark> all;
    std::string error;
    ASSERT_TRUE(LoadLandmarkTable(kCommitted, all, error)) << error;
    // A floor on the count catches a committed file that is truncated or nearly empty.
    EXPECT_GT(all.size(), 40000u);
    struct Expected {
        const char* name;
        LandmarkKind kind;
        LandmarkWord word;
        const char* reference;
    };
    for (const Expected& e : {Expected{"Red Tarn", LandmarkKind::Water, LandmarkWord::Tarn, "NY348152"},
                              Expected{"Llyn Idwal", LandmarkKind::Water, LandmarkWord::Llyn, "SH645595"},
                              Expected{"Corrour Bothy", LandmarkKind::Hut, LandmarkWord::Bothy, "NN981958"},
                              Expected{"Pen y Pass", LandmarkKind::Parking, LandmarkWord::CarPark, "SH647555"},
                              Expected{"Honister Hause", LandmarkKind::Pass, LandmarkWord::Hause, "NY226135"},
                              Expected{"Aira Force", LandmarkKind::Waterfall, LandmarkWord::Force, "NY399205"}}) {
        // Name, kind, word and reference must all match on one entry, so a same-named landmark
        // elsewhere does not count.
        const bool found = std::any_of(all.begin(), all.end(), [&](const Landmark& l) {
            return l.name == e.name && l.kind == e.kind && l.word == e.word &&
                   LandmarkReference(l.east, l.north) == e.reference;
        });
        EXPECT_TRUE(found) << e.name;
    }
    // One entry for each lake, however many tiles it lies in; two Red Tarns far apart stay two.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Landmark& l) { return l.name == "Windermere"; }), 1);
    // Two entries named Red Tarn must remain, so merging goes by place as well as name.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Landmark& l) { return l.name == "Red Tarn"; }), 2);
}
