// The in-memory BMP file: pixel stores at every depth, load and save, messages, and files whose
// headers lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "FakeShell.h"
#include "MapFixtures.h"
#include "TempDir.h"
#include "map/CMyBitMap.h"

using namespace fixtures;

namespace {

// One PutPixel call. x counts from the left and y from the top of the picture, as the expected
// stored rows in the cases below show.
struct Store {
    int x, y;
    uint32_t colour;
};
struct Change {
    int storedRow;  // counted in file order (0 = bottom row of a bottom-up picture)
    int byteInRow;
    uint8_t value;
};
// A picture's shape and depth, the stores made on it, and the exact file bytes that must then
// differ from the fill.
struct PixelCase {
    const char* name;
    int width, height, bits;
    std::vector<Store> stores;
    std::vector<Change> changes;  // every byte that must differ from the fill afterwards
};

// Each case loads a picture whose pixel bytes all hold the fill, stores pixels, saves, and
// compares the whole file with the original patched only at the listed bytes. A store that strays
// into a neighbouring pixel, into row padding or into the headers therefore fails.
TEST(CMyBitMapTest, PutPixelStoresExactlyTheBytesOfEachDepth)
{
    // Each pixel holds both set and clear bits, so a store shows whether it cleared or set each
    // bit it owns.
    const uint8_t fill = 0x77;  // 0111 0111
    const std::vector<PixelCase> cases = {
        // 3 x 2 at 32 bits: rows of 12 bytes; the top row is the second stored row; byte 4 kept.
        {"32 bits top-left", 3, 2, 32, {{0, 0, 0x000000FF}}, {{1, 0, 0x00}, {1, 1, 0x00}, {1, 2, 0xFF}}},
        {"32 bits bottom-right", 3, 2, 32, {{2, 1, 0x00123456}}, {{0, 8, 0x12}, {0, 9, 0x34}, {0, 10, 0x56}}},
        // 5 wide at 24 bits: rows of 16 bytes (15 rounded up), pixel 4 at bytes 12..14.
        {"24 bits last column", 5, 2, 24, {{4, 0, 0x00A1B2C3}}, {{1, 12, 0xA1}, {1, 13, 0xB2}, {1, 14, 0xC3}}},
        // At 1 bit, x = 9 is bit 6 of the second byte (set in the fill 0111 0111): cleared by 0,
        // set again by 1; x = 8 is bit 7 and x = 12 bit 3, both clear in the fill.
        {"1 bit clear", 16, 3, 1, {{9, 2, 0}}, {{0, 1, 0x37}}},
        {"1 bit clear then set", 16, 3, 1, {{9, 2, 0}, {9, 2, 1}, {8, 2, 1}}, {{0, 1, 0xF7}}},
        {"1 bit any non-zero sets", 16, 3, 1, {{12, 0, 0x100}}, {{2, 1, 0x7F}}},
        // At 4 bits, even x is the high nibble; only the low four bits of the colour count.
        {"4 bits high nibble", 4, 1, 4, {{0, 0, 3}}, {{0, 0, 0x37}}},
        {"4 bits low nibble", 4, 1, 4, {{3, 0, 0xAB}}, {{0, 1, 0x7B}}},
        {"8 bits low byte", 3, 3, 8, {{1, 1, 0x1234}}, {{1, 1, 0x34}}},
        // Positions outside the picture change nothing.
        {"outside", 3, 2, 24, {{3, 0, 0xFF}, {-1, 0, 0xFF}, {0, 2, 0xFF}, {0, -1, 0xFF}}, {}},
    };
    // Worked example for the case 1 bit clear: y = 2 is the top of a 3-row picture and so stored
    // row 0, and x = 9 is byte 1, bit 6. Clearing that bit turns 0111 0111 into 0011 0111, which
    // is 0x37. Colours carry blue in bits 16 to 23 and red in the low byte, so 0x00123456 is
    // written as 0x12, 0x34 and 0x56 in the file's blue, green, red order.
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Depths up to 8 get a colour table of 2 to the power bits entries; deeper pictures get
        // none.
        const std::vector<uint32_t> palette(c.bits <= 8 ? size_t(1) << c.bits : 0, 0x00102030);
        const std::string original = MakeBmp(c.width, c.height, c.bits, palette, fill);
        TempDir::Write(dir / "in.bmp", original);
        FakeShell shell;
        CMyBitMap bitmap(&shell);
        bitmap.LoadFromFile(dir / "in.bmp");
        ASSERT_TRUE(bitmap.HasImage());
        EXPECT_EQ(bitmap.width, c.width);
        EXPECT_EQ(bitmap.height, c.height);
        for (const Store& s : c.stores)
            bitmap.PutPixel(s.x, s.y, s.colour);
        bitmap.SaveToFile(dir / "out.bmp");
        // An empty message list means neither the load nor the save reported a problem.
        EXPECT_TRUE(shell.messages.empty());

        std::string expected = original;
        for (const Change& ch : c.changes)
            expected[StoredRow(original, ch.storedRow) + size_t(ch.byteInRow)] = char(ch.value);
        EXPECT_EQ(TempDir::Read(dir / "out.bmp"), expected);
    }
}

// A load followed by a save must give back every byte of the file. That includes header fields,
// colour table entries and row padding that the class does not interpret.
TEST(CMyBitMapTest, LoadThenSaveIsByteIdentical)
{
    TempDir dir;
    // Headers with values the class does not interpret, a colour table, odd widths.
    std::vector<std::string> files = {
        MakeBmp(7, 3, 24, {}, 0x5A),
        MakeBmp(5, 4, 8, {0x010203, 0x040506, 0x070809}, 0xC3),
        MakeBmp(33, 2, 1, {0, 0xFFFFFF}, 0x96),
        MakeBmp(2, 2, 32, {}, 0xEE),
    };
    files[0][38] = 0x42;  // resolution and reserved fields
    files[0][50] = 0x11;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        TempDir::Write(dir / "a.bmp", files[i]);
        FakeShell shell;
        CMyBitMap bitmap(&shell);
        bitmap.LoadFromFile(dir / "a.bmp");
        bitmap.SaveToFile(dir / "b.bmp");
        EXPECT_TRUE(shell.messages.empty());
        EXPECT_EQ(TempDir::Read(dir / "b.bmp"), files[i]);
    }
}

// A failed load reports the error code in its text, under the method's caption and with only an Ok
// button. It also drops the image held from the earlier good load instead of keeping it.
TEST(CMyBitMapTest, MissingFileIsReportedWithItsCodeAndDiscardsTheHeldImage)
{
    TempDir dir;
    TempDir::Write(dir / "good.bmp", MakeBmp(2, 2, 24));
    FakeShell shell;
    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(dir / "good.bmp");
    ASSERT_TRUE(bitmap.HasImage());

    const std::string missing = dir / "missing.bmp";
    bitmap.LoadFromFile(missing);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "::CreateFile failed to open " + missing + " with 0x2");
    EXPECT_EQ(shell.messages[0].caption, "CMyBitMap::LoadFromFile");
    EXPECT_EQ(shell.messages[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(shell.messages[0].owned);
    EXPECT_FALSE(bitmap.HasImage());

    // With no image, stores and saves do nothing and write no file.
    bitmap.PutPixel(0, 0, 0xFFFFFF);
    bitmap.SaveToFile(dir / "out.bmp");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    EXPECT_EQ(shell.messages.size(), 1u);
}

// A folder opens but cannot be read, so the failure comes from the read step. The text is compared
// exactly as the class words it.
TEST(CMyBitMapTest, ReadFailureIsReportedWithItsCaption)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.bmp");
    FakeShell shell;
    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(dir / "folder.bmp");
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "::ReadFile failed to on " + (dir / "folder.bmp") + " with 0x15");  // EISDIR
    EXPECT_EQ(shell.messages[0].caption, "CMyBitMap::LoadFromFile");
    EXPECT_FALSE(bitmap.HasImage());
}

// Each case rewrites one field of a valid 4 by 4, 24-bit file at its standard BMP offset: 2 is the
// file size, 10 the pixel offset, 14 the information header size, 18 the width, 22 the height and
// 30 the compression.
TEST(CMyBitMapTest, FilesWhoseHeadersLieAreRefusedWithoutTouchingMemoryOutsideThem)
{
    struct LyingCase {
        const char* name;
        std::function<void(std::string&)> spoil;
    };
    const std::vector<LyingCase> cases = {
        {"shorter than a file header", [](std::string& s) { s.resize(10); }},
        {"size field smaller than the headers", [](std::string& s) { Put32(s, 2, 20); }},
        {"size field larger than the file", [](std::string& s) { Put32(s, 2, uint32_t(s.size() + 1)); }},
        {"size field far larger than the file", [](std::string& s) { Put32(s, 2, 0xFFFFFFF0u); }},
        {"pixel offset at the end", [](std::string& s) { Put32(s, 10, uint32_t(s.size())); }},
        {"pixel offset inside the headers", [](std::string& s) { Put32(s, 10, 0); }},
        {"more rows than the file holds", [](std::string& s) { Put32(s, 22, 3000); }},
        {"absurd width", [](std::string& s) { Put32(s, 18, 0x7FFFFFFF); }},
        {"negative width", [](std::string& s) { Put32(s, 18, uint32_t(-4)); }},
        {"zero height", [](std::string& s) { Put32(s, 22, 0); }},
        {"absurd negative height", [](std::string& s) { Put32(s, 22, 0x80000000u); }},
        {"run-length compressed", [](std::string& s) { Put32(s, 30, 1); }},
        {"information header beyond the file", [](std::string& s) { Put32(s, 14, 0x10000); }},
        {"information header too small", [](std::string& s) { Put32(s, 14, 12); }},
    };
    for (const LyingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string bytes = MakeBmp(4, 4, 24, {}, 0x33);
        c.spoil(bytes);
        const std::string path = dir / "lying.bmp";
        TempDir::Write(path, bytes);
        FakeShell shell;
        CMyBitMap bitmap(&shell);
        bitmap.LoadFromFile(path);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].caption, "CMyBitMap::LoadFromFile");
        // rfind with a start of 0 matches only at the beginning of the text. This checks the
        // common prefix and leaves each reason free.
        EXPECT_EQ(shell.messages[0].text.rfind(path + " is not a bitmap that can be used: ", 0), 0u)
            << shell.messages[0].text;
        EXPECT_FALSE(bitmap.HasImage());
        // After the refusal, stores over a ring one pixel wider than the 4 by 4 picture, followed
        // by a save, must change nothing and write no file.
        for (int y = -1; y < 5; ++y)
            for (int x = -1; x < 5; ++x)
                bitmap.PutPixel(x, y, 0xFFFFFF);
        bitmap.SaveToFile(dir / "out.bmp");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    }
}

// Bitmaps whose pixels PutPixel could not store are refused on load, each with its own reason.
TEST(CMyBitMapTest, BitmapsThatPixelStoresCannotWriteAreRefusedWithTheirReason)
{
    // Colour masks other than blue, green and red bytes.
    std::string masked = MakeBmp(4, 4, 32, {}, 0x33);
    // Three 32-bit masks are inserted after the 40-byte information header, which moves the pixels
    // to offset 66. The size and pixel offset fields are rewritten to match, and compression 3
    // (masks) is set. The masks are stored in red, green, blue order, so red 0xFF claims the low
    // byte of each pixel.
    masked.insert(54, std::string(12, '\0'));
    Put32(masked, 2, uint32_t(masked.size()));
    Put32(masked, 10, 66);
    Put32(masked, 30, 3);
    Put32(masked, 54, 0xFF);
    Put32(masked, 58, 0xFF00);
    Put32(masked, 62, 0xFF0000);
    // Swapping to red 0xFF0000 and blue 0xFF gives the usual layout, with blue in the low byte,
    // and this layout is accepted.
    std::string standardMasks = masked;
    Put32(standardMasks, 54, 0xFF0000);
    Put32(standardMasks, 62, 0xFF);

    struct RefusalCase {
        const char* name;
        std::string bytes;
        const char* reason;  // empty: accepted
    };
    // A 4 by 4, 24-bit file is 54 header bytes plus 4 rows of 12 bytes, 102 bytes in all, which is
    // where the sizes in the last two reasons come from.
    const std::vector<RefusalCase> cases = {
        {"old 12-byte header", CoreBmp(4, 2, 24), "it has the old 12-byte information header, which pixel stores cannot read"},
        {"2 bits", MakeBmp(8, 2, 2, {0, 0x555555, 0xAAAAAA, 0xFFFFFF}),
         "it has 2 bits per pixel; pixels can be stored only at 1, 4, 8, 24 or 32"},
        {"16 bits", MakeBmp(3, 2, 16), "it has 16 bits per pixel; pixels can be stored only at 1, 4, 8, 24 or 32"},
        {"64 bits", MakeBmp(3, 2, 64), "it has 64 bits per pixel; pixels can be stored only at 1, 4, 8, 24 or 32"},
        {"30,000 bits", [] {
             std::string s = MakeBmp(3, 2, 24);
             Put16(s, 28, 30000);
             return s;
         }(),
         "it has 30000 bits per pixel; pixels can be stored only at 1, 4, 8, 24 or 32"},
        {"top-down", MakeBmp(3, -2, 24),
         "its rows are stored from the top down, and pixels can be stored only in bottom-up rows"},
        {"other colour masks", masked, "its colour masks are not blue, green and red bytes"},
        {"information header of 20 bytes", [] {
             std::string s = MakeBmp(3, 2, 24);
             Put32(s, 14, 20);
             return s;
         }(),
         "its information header size of 20 bytes is not that of any bitmap"},
        {"run-length compressed", [] {
             std::string s = MakeBmp(4, 4, 8, std::vector<uint32_t>(256, 0));
             Put32(s, 30, 1);
             return s;
         }(),
         "its pixel data is compressed"},
        {"more rows than the file holds", [] {
             std::string s = MakeBmp(4, 4, 24);
             Put32(s, 22, 3000);
             return s;
         }(),
         "its pixel rows lie outside the file"},
        {"blue, green and red masks", standardMasks, ""},
        {"blue, green and red masks beside an alpha mask", [&] {
             std::string s = standardMasks;
             // Compression 6 keeps the same colour masks next to an alpha mask, and such a file is
             // accepted as well.
             Put32(s, 30, 6);
             return s;
         }(),
         ""},
        // The reasons for the unusual bitmaps of the outside collections (BMP Suite and the like).
        {"no signature", [] {
             std::string s = MakeBmp(3, 2, 24);
             s[0] = 'X', s[1] = 'Y';
             return s;
         }(),
         "it does not begin with \"BM\", the mark of a bitmap file"},
        {"OS/2 bitmap array", [] {
             std::string s = MakeBmp(3, 2, 24);
             s[1] = 'A';
             return s;
         }(),
         "it is an OS/2 bitmap array, which holds bitmaps rather than being one"},
        {"OS/2 header of 16 bytes", [] {
             std::string s = MakeBmp(3, 2, 24);
             Put32(s, 14, 16);
             return s;
         }(),
         "it has the short 16-byte OS/2 information header, which pixel stores cannot read"},
        {"information header of 66 bytes", [] {
             std::string s = MakeBmp(30, 2, 24);
             Put32(s, 14, 66);
             return s;
         }(),
         "its information header size of 66 bytes is not that of any bitmap"},
        {"OS/2 header of 64 bytes, Huffman coded", [] {
             // Under the 64-byte OS/2 header, compression 3 is refused as compressed data rather
             // than read as masks.
             std::string s = MakeBmp(64, 4, 1, {0, 0xFFFFFF});
             Put32(s, 14, 64);
             Put32(s, 30, 3);
             return s;
         }(),
         "its pixel data is compressed"},
        {"size field holding the headers alone", [] {
             std::string s = MakeBmp(4, 4, 24);
             Put32(s, 2, 54);
             return s;
         }(),
         "the size in its header, 54 bytes, ends before its pixel rows do"},
        {"very large width and height", [] {
             // At 24 bits each of these rows would take 9,000,000 bytes, far beyond the 102-byte
             // file. The reason given is the same as for too many rows.
             std::string s = MakeBmp(4, 4, 24);
             Put32(s, 18, 3000000);
             Put32(s, 22, 2000000);
             return s;
         }(),
         "its pixel rows lie outside the file"},
        {"cut in the middle of its rows", MakeBmp(4, 4, 24).substr(0, 80),
         "the file is shorter than the size in its header: 80 bytes of 102"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "a.bmp";
        TempDir::Write(path, c.bytes);
        FakeShell shell;
        CMyBitMap bitmap(&shell);
        bitmap.LoadFromFile(path);
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(shell.messages.empty());
            ASSERT_TRUE(bitmap.HasImage());
            bitmap.PutPixel(0, 0, 0x00010203);  // the top-left pixel: the last stored row
            bitmap.SaveToFile(dir / "out.bmp");
            const std::string out = TempDir::Read(dir / "out.bmp");
            // With masks the pixels start at offset 66. Each row is 4 pixels of 4 bytes, 16 bytes,
            // and the top row is stored row 3.
            EXPECT_EQ(uint8_t(out[66 + 3 * 16]), 0x01);      // blue
            EXPECT_EQ(uint8_t(out[66 + 3 * 16 + 2]), 0x03);  // red
            continue;
        }
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, path + " is not a bitmap that can be used: " + c.reason);
        EXPECT_EQ(shell.messages[0].caption, "CMyBitMap::LoadFromFile");
        EXPECT_FALSE(bitmap.HasImage());
    }
}

// Bytes past the size field are dropped on load, so the save writes only the bitmap itself.
TEST(CMyBitMapTest, FileLongerThanItsSizeFieldKeepsOnlyTheSizeFieldsBytes)
{
    TempDir dir;
    const std::string bmp = MakeBmp(3, 3, 24, {}, 0x10);
    TempDir::Write(dir / "a.bmp", bmp + "trailing bytes");
    FakeShell shell;
    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(dir / "a.bmp");
    bitmap.SaveToFile(dir / "b.bmp");
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(TempDir::Read(dir / "b.bmp"), bmp);
}

// The map is saved over the file of the previous one in place: a longer or shorter file before
// leaves exactly the new bitmap's bytes.
TEST(CMyBitMapTest, SaveOverAnOlderFileLeavesExactlyTheNewBytes)
{
    TempDir dir;
    const std::string bmp = MakeBmp(3, 3, 24, {}, 0x10);
    TempDir::Write(dir / "a.bmp", bmp);
    FakeShell shell;
    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(dir / "a.bmp");
    // Before each save the target holds either three times the bitmap, just two bytes, or the same
    // bytes. Every time, only the new bitmap remains afterwards, so the save truncates the file as
    // well as overwriting it.
    for (const std::string& before : {std::string(bmp.size() * 3, 'x'), std::string("BM"), bmp}) {
        TempDir::Write(dir / "out.bmp", before);
        bitmap.SaveToFile(dir / "out.bmp");
        EXPECT_EQ(TempDir::Read(dir / "out.bmp"), bmp) << "over " << before.size() << " bytes";
    }
    EXPECT_TRUE(shell.messages.empty());
}

TEST(CMyBitMapTest, SaveNeverFollowsAPlantedLinkAndReportsFailures)
{
    TempDir dir;
    TempDir::Write(dir / "a.bmp", MakeBmp(2, 2, 24));
    TempDir::Write(dir / "victim.txt", "precious");
    // A link under the map's file name points at another file. The save must fail rather than
    // write through the link.
    ASSERT_EQ(::symlink((dir / "victim.txt").c_str(), (dir / "Brackwoldmap.bmp").c_str()), 0);
    FakeShell shell;
    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(dir / "a.bmp");
    bitmap.SaveToFile(dir / "Brackwoldmap.bmp");
    // A folder that does not exist gives a second, separate message.
    bitmap.SaveToFile(dir / "no-such-folder/b.bmp");
    ASSERT_EQ(shell.messages.size(), 2u);
    EXPECT_EQ(shell.messages[0].text, "::CreateFile failed to open " + (dir / "Brackwoldmap.bmp") + " with 0x28");  // ELOOP
    EXPECT_EQ(shell.messages[0].caption, "CMyBitMap::SaveToFile");
    EXPECT_FALSE(shell.messages[0].owned);
    EXPECT_EQ(shell.messages[1].text, "::CreateFile failed to open " + (dir / "no-such-folder/b.bmp") + " with 0x2");
    EXPECT_EQ(TempDir::Read(dir / "victim.txt"), "precious");
}

TEST(CMyBitMapTest, WithoutAShellMessagesGoToStandardError)
{
    TempDir dir;
    // Built with no shell, so messages have nowhere to go but standard error.
    CMyBitMap bitmap;
    testing::internal::CaptureStderr();
    bitmap.LoadFromFile(dir / "missing.bmp");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CMyBitMap::LoadFromFile"), std::string::npos);
    EXPECT_NE(err.find("::CreateFile failed to open " + (dir / "missing.bmp") + " with 0x2"), std::string::npos);
}

TEST(CMyBitMapTest, CreateBlankMakesAPictureThatLoadsBack)
{
    TempDir dir;
    CMyBitMap bitmap;
    // CreateBlank makes a 32-bit, bottom-up picture. Each row is 5 pixels of 4 bytes, 20 bytes,
    // and 3 rows after the 54 header bytes make 114 bytes, which the size field must match.
    ASSERT_TRUE(bitmap.CreateBlank(5, 3, 0x00FEF0E4));
    bitmap.PutPixel(4, 0, 0x00010203);
    bitmap.SaveToFile(dir / "blank.bmp");
    const std::string bytes = TempDir::Read(dir / "blank.bmp");
    ASSERT_EQ(bytes.size(), 54u + 5 * 4 * 3);
    EXPECT_EQ(Get32(bytes, 2), bytes.size());
    // Bottom-left pixel: background (blue, green, red); top-right: the stored colour.
    EXPECT_EQ(uint8_t(bytes[54]), 0xFE);
    EXPECT_EQ(uint8_t(bytes[55]), 0xF0);
    EXPECT_EQ(uint8_t(bytes[56]), 0xE4);
    // The top row is stored row 2, and x = 4 at 4 bytes per pixel starts at byte 16 of that row.
    const size_t topRight = StoredRow(bytes, 2) + 16;
    EXPECT_EQ(uint8_t(bytes[topRight]), 0x01);      // blue
    EXPECT_EQ(uint8_t(bytes[topRight + 2]), 0x03);  // red
    // The saved blank picture must load back with no message.
    FakeShell shell;
    CMyBitMap again(&shell);
    again.LoadFromFile(dir / "blank.bmp");
    EXPECT_TRUE(again.HasImage());
    EXPECT_TRUE(shell.messages.empty());
}

} // namespace
