// The map-data builder's parts on small fixtures: joining shoreline pieces, the palette, the
// TIFF and BMP writers, the extract parsing and the stamp file.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <iterator>
#include <tiffio.h>

#include "Coast.h"
#include "Documents.h"
#include "RunCommand.h"
#include "InputStamp.h"
#include "Inputs.h"
#include "Pictures.h"
#include "Palette.h"
#include "TempDir.h"
#include "TiffWriter.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"

namespace {

double SignedArea(const std::vector<GeoPoint>& r)
{
    double a = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i)
        a += r[i].x * r[i + 1].y - r[i + 1].x * r[i].y;
    return a / 2;
}

} // namespace

TEST(Coast, PiecesCutAtBinEdgesJoinIntoOneRing)
{
    // A unit square of land cut into two bin pieces, listed in the wrong order, plus a ring that
    // is already closed and an empty segment.
    const std::string text = "> Shore Bin # 2, Level 1\n1\t1\n0\t1\n0\t0\n"
                             "> Shore Bin # 1, Level 1\n0\t0\n1\t0\n1\t1\n"
                             "> Shore Bin # 3, Level 2\n"
                             "> Shore Bin # 3, Level 2\n0.2\t0.2\n0.4\t0.2\n0.4\t0.4\n0.2\t0.2\n";
    const auto pieces = ParseGmtSegments(text);
    ASSERT_EQ(pieces.size(), 3u);
    const auto rings = JoinIntoRings(pieces, GeoRegion{-5, 5, -5, 5});
    ASSERT_EQ(rings.size(), 2u);
    int land = 0;
    for (const auto& r : rings) {
        EXPECT_EQ(r.points.front(), r.points.back());
        if (r.level == 1) {
            ++land;
            EXPECT_EQ(r.points.size(), 5u);
            EXPECT_DOUBLE_EQ(SignedArea(r.points), 1.0);
        }
    }
    EXPECT_EQ(land, 1);
}

TEST(Coast, LandCutByTheRegionEdgeIsClosedAlongTheEdgeKeepingLandOnTheLeft)
{
    // Land in the south-east corner of the region 0..10 x 0..10: the coast runs, land on its
    // left, from the east edge at y = 4 west to (6, 4) and south to the south edge at x = 6.
    // Closing must go east along the south edge and round the corner (10, 0), not round the
    // rest of the region.
    const std::string text = "> Shore Bin # 1, Level 1\n10\t4\n6\t4\n6\t0\n";
    const auto rings = JoinIntoRings(ParseGmtSegments(text), GeoRegion{0, 10, 0, 10});
    ASSERT_EQ(rings.size(), 1u);
    const auto& r = rings[0].points;
    EXPECT_EQ(r.front(), r.back());
    EXPECT_NEAR(SignedArea(r), 16.0, 1e-9);
    bool corner = false;
    for (const auto& p : r)
        corner = corner || (p.x == 10 && p.y == 0);
    EXPECT_TRUE(corner);
    for (const auto& p : r)
        EXPECT_FALSE(p.x < 6 - 1e-9) << p.x << "," << p.y;
}

TEST(Coast, TwoChainsOnTheEdgeCloseIntoOneRing)
{
    // Land filling the region but for two bays of sea cut into the east edge: the chain out of
    // the first bay is closed by the edge walk to the second bay's start, and the second bay's
    // end walks all round the region back to the first: one ring of 100 - 4 - 4.
    const std::string text = "> Shore Bin # 1, Level 1\n10\t2\n8\t2\n8\t4\n10\t4\n"
                             "> Shore Bin # 1, Level 1\n10\t6\n8\t6\n8\t8\n10\t8\n";
    const auto rings = JoinIntoRings(ParseGmtSegments(text), GeoRegion{0, 10, 0, 10});
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(SignedArea(rings[0].points), 92.0, 1e-9);
}

TEST(Palette, EveryStyleColourIsExactAndBlendsFindANearColour)
{
    const CPalette palette;
    for (uint32_t c : {Style::kSea, Style::kLand, Style::kLake, Style::kRiver, Style::kGrid, Style::kText, Style::kHalo}) {
        const int exact = palette.ExactIndex(c);
        ASSERT_GE(exact, 0) << std::hex << c;
        EXPECT_EQ(palette.IndexOf(c), exact) << std::hex << c;
    }
    // Half-way between text and halo lands on a grey, not on either end.
    const uint32_t mid = palette.Colours()[palette.IndexOf(0x8A8A8A)];
    EXPECT_NEAR(static_cast<int>((mid >> 8) & 0xFF), 0x8A, 20);
}

TEST(TiffWriter, PaletteTileReadsBackWithItsPaletteAndPixels)
{
    const CPalette palette;
    std::vector<uint8_t> pixels(400 * 400);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i / 400 + i % 7) % 256);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePaletteTiff(pixels.data(), 400, 400, palette.Colours(), bytes));
    TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir / "t.tif", bytes, error)) << error;

    TIFF* tif = TIFFOpen((dir / "t.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint32_t w = 0, h = 0;
    uint16_t photometric = 0, compression = 0, bits = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    EXPECT_EQ(w, 400u);
    EXPECT_EQ(h, 400u);
    EXPECT_EQ(photometric, PHOTOMETRIC_PALETTE);
    EXPECT_EQ(compression, COMPRESSION_ZSTD);
    EXPECT_EQ(bits, 8);
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b));
    const int sea = palette.ExactIndex(Style::kSea);
    EXPECT_EQ(r[sea] >> 8, static_cast<int>(Style::kSea >> 16));
    EXPECT_EQ(b[sea] >> 8, static_cast<int>(Style::kSea & 0xFF));
    std::vector<uint8_t> row(400);
    for (uint32_t y = 0; y < 400; ++y) {
        ASSERT_EQ(TIFFReadScanline(tif, row.data(), y, 0), 1) << "row " << y;
        ASSERT_EQ(0, std::memcmp(row.data(), pixels.data() + y * 400, 400)) << "row " << y;
    }
    TIFFClose(tif);
    // Nothing but the tile is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(TiffWriter, RgbTileReadsBackExactlyThroughTheProgramsReader)
{
    // Smooth ramps with sharp lines, as shaded ground with contours and grid lines looks.
    std::vector<uint8_t> rgb(400 * 400 * 3);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            uint8_t* p = &rgb[static_cast<size_t>(y * 400 + x) * 3];
            const bool line = x % 40 == 0 || (x + y) % 97 == 0;
            p[0] = line ? 0x3F : static_cast<uint8_t>(150 + x / 4);
            p[1] = line ? 0x6F : static_cast<uint8_t>(200 - y / 5);
            p[2] = line ? 0xE8 : static_cast<uint8_t>((x * y) % 256);
        }
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeRgbTiff(rgb.data(), 400, 400, bytes));
    TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir / "t.tif", bytes, error)) << error;
    TIFF* tif = TIFFOpen((dir / "t.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t compression = 0, predictor = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFClose(tif);
    EXPECT_EQ(compression, COMPRESSION_ZSTD);
    EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);

    CImage image;
    ASSERT_EQ(image.Load(dir / "t.tif"), kImageOk);
    EXPECT_EQ(image.GetBPP(), 24);
    CImagePixels px(image);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const uint8_t* p = &rgb[static_cast<size_t>(y * 400 + x) * 3];
            ASSERT_EQ(px.ReadPixel(x, y), static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16)) << x << "," << y;
        }
    }
}

TEST(Inputs, CsvFieldsAndGridReferences)
{
    EXPECT_EQ(SplitCsvLine("278,Ben Nevis,1344"), (std::vector<std::string>{"278", "Ben Nevis", "1344"}));
    EXPECT_EQ(SplitCsvLine("1,\"A, \"\"B\"\"\",\r"), (std::vector<std::string>{"1", "A, \"B\"", ""}));

    struct Case {
        const char* text;
        bool ok;
        double east, north;
    };
    const Case cases[] = {
        {"NN166712", true, 216600, 771200},
        {"NN 5609 2772", true, 256090, 727720},
        {"NN1666671288", true, 216666, 771288},
        {"HP626128", true, 462600, 1212800},
        {"Sea", false, 0, 0},
        {"", false, 0, 0},
        {"XX123456", false, 0, 0},
        {"NN12345", false, 0, 0},
    };
    for (const Case& c : cases) {
        double e = 0, n = 0;
        EXPECT_EQ(ParseGridRefMetres(c.text, e, n), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(e, c.east) << c.text;
            EXPECT_DOUBLE_EQ(n, c.north) << c.text;
        }
    }
}

TEST(Inputs, ExtractsWithMissingColumnsOrFilesAreRefused)
{
    TempDir dir;
    std::vector<HillInput> hills;
    std::string error;
    EXPECT_FALSE(LoadHills(dir / "none.csv", hills, error));
    TempDir::Write(dir / "h.csv", "number,name,metres\n278,Ben Nevis,1344\n");
    EXPECT_FALSE(LoadHills(dir / "h.csv", hills, error));
    EXPECT_NE(error.find("xcoord"), std::string::npos) << error;
    TempDir::Write(dir / "h.csv", "number,name,metres,xcoord,ycoord,colgridref,colheight,classes\n"
                                  "278,Ben Nevis,1344,216666,771288,Sea,0,00000001\n"
                                  "1,\"Hill, the\",10,100,200,NN 5609 2772,283.4,1\n");
    ASSERT_TRUE(LoadHills(dir / "h.csv", hills, error)) << error;
    ASSERT_EQ(hills.size(), 2u);
    EXPECT_EQ(hills[0].metres, 1344);
    EXPECT_FALSE(hills[0].hasCol);
    EXPECT_EQ(hills[1].name, "Hill, the");
    EXPECT_TRUE(hills[1].hasCol);
    EXPECT_DOUBLE_EQ(hills[1].colEast, 256095); // the middle of the 10 m cell
    EXPECT_DOUBLE_EQ(hills[1].colHeight, 283.4);
}

TEST(Pictures, StampIsA24BitBmpWithABlueBorderAndBlackText)
{
    const QImage stamp = DrawAttributionStamp();
    ASSERT_EQ(stamp.width(), 143);
    ASSERT_EQ(stamp.height(), 23);
    int black = 0;
    for (int y = 2; y < 21; ++y) {
        for (int x = 2; x < 141; ++x) {
            const QRgb c = stamp.pixel(x, y);
            EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x << "," << y;
            black += c == qRgb(0, 0, 0);
        }
    }
    EXPECT_GT(black, 200);
    for (int x = 0; x < 143; ++x) {
        EXPECT_EQ(stamp.pixel(x, 0), qRgb(0, 0, 255));
        EXPECT_EQ(stamp.pixel(x, 22), qRgb(0, 0, 255));
    }

    const std::vector<uint8_t> bmp = EncodeBmp24(stamp);
    const uint32_t rowBytes = (143 * 3 + 3) & ~3u; // 432: rows padded to 4 bytes
    ASSERT_EQ(bmp.size(), 54 + rowBytes * 23);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(bmp[10], 54);
    // Rows are stored bottom-up: the first stored row is the bottom border, blue (B, G, R).
    EXPECT_EQ(bmp[54], 255);
    EXPECT_EQ(bmp[55], 0);
    EXPECT_EQ(bmp[56], 0);
}

TEST(InputStamp, RoundTripAndChangedInputsGiveAnotherHash)
{
    TempDir dir;
    TempDir::Write(dir / "a.csv", "one");
    CHash h1, h2;
    ASSERT_TRUE(h1.AddFile(dir / "a.csv"));
    TempDir::Write(dir / "a.csv", "two");
    ASSERT_TRUE(h2.AddFile(dir / "a.csv"));
    EXPECT_NE(h1.Hex(), h2.Hex());
    EXPECT_FALSE(h2.AddFile(dir / "missing"));

    InputStamp s;
    s.hash = h1.Hex();
    s.squares = {"NN", "NG"};
    s.relief = true;
    ASSERT_TRUE(WriteInputStamp(dir / "stamp", s));
    InputStamp back;
    ASSERT_TRUE(ReadInputStamp(dir / "stamp", back));
    EXPECT_EQ(back.hash, s.hash);
    EXPECT_EQ(back.squares, s.squares);
    EXPECT_TRUE(back.relief);
    EXPECT_FALSE(back.documents);
}

// A table whose rows run over a page's end: each row lands whole on one page, none is split between
// two lines of a cell.
TEST(Documents, TableRowsAreNeverSplitAcrossPages)
{
    TempDir dir;
    std::string html = "<html><body><h1>Rows</h1><table border=\"1\">";
    for (int row = 0; row < 40; ++row) {
        const std::string id = std::to_string(row);
        html += "<tr><td>key" + id + "</td><td>row" + id + "first<br>row" + id + "second<br>row" + id +
                "third<br>row" + id + "fourth</td></tr>";
    }
    html += "</table></body></html>";
    TempDir::Write(dir / "rows.html", html);
    std::string error;
    ASSERT_TRUE(RenderDocument(dir / "rows.html", dir / "rows.pdf", {}, error)) << error;

    std::map<std::string, std::set<int>> pagesOfRow;
    int pages = 0;
    for (int page = 1; page < 20; ++page) {
        const std::string text = dir / ("page" + std::to_string(page) + ".txt");
        if (!RunCommand({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), dir / "rows.pdf", text},
                        dir.path(), "", error))
            break;
        const std::string words = TempDir::Read(text);
        if (words.find("row") == std::string::npos)
            break;
        pages = page;
        for (size_t at = words.find("row"); at != std::string::npos; at = words.find("row", at + 3)) {
            size_t end = at + 3;
            while (end < words.size() && std::isdigit(static_cast<unsigned char>(words[end])))
                ++end;
            pagesOfRow[words.substr(at, end - at)].insert(page);
        }
    }
    ASSERT_GE(pages, 2) << "the table should run over a page's end";
    ASSERT_EQ(pagesOfRow.size(), 40u);
    for (const auto& [row, onPages] : pagesOfRow)
        EXPECT_EQ(onPages.size(), 1u) << row << " is split across pages";
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith(QStringLiteral("QStandardPaths:")))
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
