// The shorelines file of the data folder's detail: what is written is read back to the
// centimetre, and cut, damaged or foreign files are refused with a message that says so.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TempDir.h"
#include "render/ShoreFile.h"

namespace {

// Builds a coast with rings at three levels, one empty ring and a river. Several points carry
// fractions of a metre (0.25, 0.5, 0.56, 0.78), so the round trip is tested below the metre.
CoastData SmallCoast()
{
    CoastData coast;
    coast.rings.push_back({1, {{100000.0, 200000.0}, {130000.25, 200000.0}, {130000.25, 260000.5}, {100000.0, 200000.0}}});
    coast.rings.push_back({2, {{110000.0, 210000.0}, {111000.0, 210000.0}, {110500.0, 211000.0}, {110000.0, 210000.0}}});
    coast.rings.push_back({3, {}});
    // West of the grid's origin, where the region's edge lies.
    coast.rings.push_back({1, {{-250000.0, -1000.5}, {-249000.0, -1000.5}, {-250000.0, -1000.5}}});
    coast.rivers.push_back({2, {{120000.0, 220000.0}, {121234.56, 223456.78}}});
    return coast;
}

// Compares two piece lists level by level and point by point. The 0.005 tolerance is half a
// centimetre, so values kept to the centimetre pass. The ASSERTs on sizes leave the function
// before any index runs past the shorter list.
void ExpectSame(const std::vector<ShorePiece>& a, const std::vector<ShorePiece>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].level, b[i].level);
        ASSERT_EQ(a[i].points.size(), b[i].points.size());
        for (size_t k = 0; k < a[i].points.size(); ++k) {
            EXPECT_NEAR(a[i].points[k].x, b[i].points[k].x, 0.005);
            EXPECT_NEAR(a[i].points[k].y, b[i].points[k].y, 0.005);
        }
    }
}

// Decodes into an empty coast and, when decoding is refused, also checks that nothing decoded so
// far is left in it. Callers get only the verdict and the message.
bool Decodes(const std::vector<uint8_t>& bytes, std::string& error)
{
    CoastData coast;
    const bool ok = DecodeShores(bytes.data(), bytes.size(), coast, error);
    if (!ok) {
        EXPECT_TRUE(coast.rings.empty() && coast.rivers.empty());
    }
    return ok;
}

} // namespace

TEST(ShoreFile, WhatIsWrittenIsReadBackToTheCentimetre)
{
    TempDir dir;
    const CoastData coast = SmallCoast();
    std::string error;
    // The write goes through a real file in a scratch folder, so the path handling of both calls
    // is exercised along with the encoding.
    ASSERT_TRUE(WriteShoreFile(dir / "shores.bin", coast, error)) << error;
    CoastData back;
    ASSERT_TRUE(ReadShoreFile(dir / "shores.bin", back, error)) << error;
    ExpectSame(coast.rings, back.rings);
    ExpectSame(coast.rivers, back.rivers);
    // Whole centimetres come back exactly: the tiles and the live map draw the same points.
    EXPECT_EQ(back.rivers[0].points[1].x, 121234.56);
    // Exact equality, not EXPECT_NEAR: a quarter metre must survive unchanged as well.
    EXPECT_EQ(back.rings[0].points[1].x, 130000.25);

    // Nothing at all is a file too.
    ASSERT_TRUE(WriteShoreFile(dir / "empty.bin", CoastData(), error)) << error;
    ASSERT_TRUE(ReadShoreFile(dir / "empty.bin", back, error)) << error;
    EXPECT_TRUE(back.rings.empty() && back.rivers.empty());
}

TEST(ShoreFile, CutDamagedAndForeignFilesAreRefusedWithAClearMessage)
{
    const std::vector<uint8_t> good = EncodeShores(SmallCoast());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Each copy of the good bytes gets one change: a bit near the end, the first byte, one extra
    // byte, and byte 8 set to 9, which the case list expects to be reported as version 9.
    std::vector<uint8_t> flipped = good;
    flipped[good.size() - 3] ^= 0x10;
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> version = good;
    version[8] = 9;
    // Each case is matched only on a part of its message, so the wording around it may change
    // freely.
    const std::vector<Case> cases = {
        {"cut in the body", std::vector<uint8_t>(good.begin(), good.end() - 5), "cut short"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "cut short"},
        {"a flipped byte", flipped, "damaged"},
        {"a wrong magic", magic, "not a shorelines file"},
        {"nothing", {}, "not a shorelines file"},
        {"bytes after its end", longer, "too many"},
        {"another version", version, "version 9"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Decodes(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }

    // The file's name leads the message.
    TempDir dir;
    TempDir::Write(dir / "shores.bin", std::string(magic.begin(), magic.end()));
    CoastData coast;
    std::string error;
    EXPECT_FALSE(ReadShoreFile(dir / "shores.bin", coast, error));
    // Using rfind at position 0 tests that the path is a prefix of the message, not just somewhere
    // in it.
    EXPECT_EQ(error.rfind(dir / "shores.bin", 0), 0u) << error;
    // A file that is not there must also fail, and its name must appear in the message.
    EXPECT_FALSE(ReadShoreFile(dir / "missing.bin", coast, error));
    EXPECT_NE(error.find("missing.bin"), std::string::npos) << error;
}

TEST(ShoreFile, EveryFlippedByteAndEveryCutIsRefused)
{
    const std::vector<uint8_t> good = EncodeShores(SmallCoast());
    // Every byte is flipped once at its lowest bit and once at its highest. Every prefix shorter
    // than the whole is also tried, from zero bytes up to the whole less one.
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t bit : {0x01, 0x80}) {
            std::vector<uint8_t> bytes = good;
            bytes[i] ^= bit;
            std::string error;
            EXPECT_FALSE(Decodes(bytes, error)) << "byte " << i;
            EXPECT_FALSE(error.empty());
        }
        std::string error;
        EXPECT_FALSE(Decodes(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(i)), error)) << i;
    }
}
