// The build-time table generator: well-formed extracts become constant tables ended by their
// sentinel; a malformed extract stops the build with the line and the fault, leaving no output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempDir.h"

namespace {

const char kHillHeader[] =
    "number,name,metres,feet,drop,landranger,gridref6,gridref10,xcoord,ycoord,colgridref,colheight,classes\n";
// Fifty-three class flags, one character each. The output test expects each flag written back as
// its own array element, and a three-character string or a run of '2's is refused with "classes".
const char kFlags[] = "10101101000000000000000000001000000000001110010100000";

// Builds one 13-field hills record with fixed heights, map and coordinates. The ten-figure
// reference is the square letters of ref6 followed by fixed digits, so "NN166712" gives
// "NN1666671288". The name goes in as given, so callers pass CSV quoting themselves when it holds
// commas or quotes.
std::string HillLine(const std::string& number, const std::string& name, const std::string& ref6,
                     const std::string& flags = kFlags)
{
    return number + "," + name + ",1344,4411,1344,41," + ref6 + "," + ref6.substr(0, 2) +
           "1666671288,216666,771288,Sea,0," + flags + "\n";
}

struct Generated {
    // The generator's exit code, or -1 when the process did not exit normally (for example, killed
    // by a signal). A crash therefore still counts as a failure.
    int status = -1;
    std::string output;  // the generated file, or "" when none was written
    std::string err;
};

// Writes the extract into a fresh temporary directory and runs the generator binary named by
// BRACKWOLD_GENTABLES with the kind, input and output paths, sending its error stream to a file.
// Everything is read back before the directory goes out of scope. Each path is single-quoted for
// the shell.
Generated Generate(const char* kind, const std::string& csv)
{
    TempDir dir;
    TempDir::Write(dir / "in.csv", csv);
    const std::string command = std::string("'") + BRACKWOLD_GENTABLES + "' " + kind + " '" +
                                (dir / "in.csv") + "' '" + (dir / "out.cpp") + "' 2>'" + (dir / "err") + "'";
    Generated result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (std::filesystem::exists(dir / "out.cpp"))
        result.output = TempDir::Read(dir / "out.cpp");
    result.err = TempDir::Read(dir / "err");
    // Whether the run succeeds or fails, the generator must leave no temporary output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp.tmp"));
    return result;
}

} // namespace

TEST(Gentables, WritesHillRecordsAndTheSentinel)
{
    // The second name holds a quoted comma and the third holds doubled quotes. Together they
    // exercise both CSV quoting rules.
    const Generated g = Generate("hills", std::string(kHillHeader) + HillLine("278", "Ben Nevis", "NN166712") +
                                              HillLine("279", "\"Carn, Mor\"", "NN177709") +
                                              HillLine("12", "\"Saxa \"\"Vord\"\"\"", "TV000000"));
    ASSERT_EQ(g.status, 0) << g.err;
    // The written record keeps only number, flags, metres, feet, drop, map as text, a pointer to
    // its six-figure reference, the ten-figure reference and the name. The coordinates and col
    // fields of the extract do not appear.
    EXPECT_NE(g.output.find("{278,{1,0,1,0,1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,"
                            "0,0,0,0,1,1,1,0,0,1,0,1,0,0,0,0,0},1344,4411,1344,\"41\",g_HillGridRefs[0],"
                            "\"NN1666671288\",\"Ben Nevis\"},"),
              std::string::npos)
        << g.output;
    EXPECT_NE(g.output.find("\"Carn, Mor\""), std::string::npos);
    EXPECT_NE(g.output.find("\"Saxa \\\"Vord\\\"\""), std::string::npos);
    // The sentinel's reference pointer is g_HillGridRefs[3], the empty text ending that array
    // after the three records.
    EXPECT_NE(g.output.find("{0,{0},0,0,0,\"\",g_HillGridRefs[3],\"\",\"\"}};"), std::string::npos);
    // The six-figure references side by side, in record order, ended by an empty text.
    EXPECT_NE(g.output.find("const char g_HillGridRefs[][9] = {\n\"NN166712\",\n\"NN177709\",\n"
                            "\"TV000000\",\n\"\"};"),
              std::string::npos);
}

TEST(Gentables, WritesPlacesWithEscapedText)
{
    const Generated g = Generate("places",
                                 "name,county,gridref,x,y,local_type\n"
                                 "\xC3\x80ird Dhail,NA H-EILEANAN AN IAR,NB479619,147962.5,961930.49,Hamlet\n"
                                 "Back\\slash?\?=,\"A, B\",SD640227,364012,422734,Village\n"
                                 "Leeds,WEST YORKSHIRE,SE299338,429917,433823,City\n");
    ASSERT_EQ(g.status, 0) << g.err;
    // Metres rounded to the nearest whole metre, the kind named in the record.
    EXPECT_NE(g.output.find("{\"\\303\\200ird Dhail\",\"NA H-EILEANAN AN IAR\",\"NB479619\",147963,961930,"
                            "PlaceKind::Hamlet},"),
              std::string::npos)
        << g.output;
    EXPECT_NE(g.output.find("{\"Back\\\\slash\\077\\077=\",\"A, B\",\"SD640227\",364012,422734,"
                            "PlaceKind::Village},"),
              std::string::npos)
        << g.output;
    // The places table ends with an empty record of kind OtherSettlement.
    EXPECT_NE(g.output.find("{\"\",\"\",\"\",0,0,PlaceKind::OtherSettlement}};"), std::string::npos);
    // The places by square: NB (cell 22) holds place 0, SD (cell 59) place 1, SE (cell 60) place 2.
    EXPECT_NE(g.output.find("const int32_t g_PlacesBySquare[] = {\n0,1,2,-1};"), std::string::npos) << g.output;
    // The table has 92 entries, so kSquareCells is 91. Places of cell c occupy [first[c],
    // first[c+1]) in g_PlacesBySquare. Cell 22 gets [0,1), cell 59 gets [1,2), cell 60 gets [2,3),
    // and every other cell gets an empty range.
    std::string first = "const int32_t g_SquareFirstPlace[kSquareCells + 1] = {";
    for (int cell = 0; cell <= 91; ++cell)
        first += std::to_string(cell <= 22 ? 0 : cell <= 59 ? 1 : cell <= 60 ? 2 : 3) + (cell < 91 ? "," : "};");
    EXPECT_NE(g.output.find(first), std::string::npos) << g.output;
}

TEST(Gentables, MalformedExtractsFailWithTheLine)
{
    struct Case {
        const char* kind;
        std::string csv;
        const char* message;
    };
    const std::string header = kHillHeader;
    const std::string nevis = HillLine("278", "Ben Nevis", "NN166712");
    const Case cases[] = {
        {"hills", "", "empty"},
        {"hills", header, "no hills"},
        {"hills", "number,name\n" + nevis, "line 1: the header"},
        {"hills", header + "278,Ben Nevis,1344\n", "line 2: expected 13 fields"},
        {"hills", header + HillLine("x278", "Ben Nevis", "NN166712"), "line 2: hill number"},
        {"hills", header + nevis + nevis, "line 3: hill number 278 occurs twice"},
        {"hills", header + HillLine("278", "", "NN166712"), "line 2: empty name"},
        {"hills", header + HillLine("278", "Ben Nevis", "NN16671"), "six-figure reference"},
        {"hills", header + HillLine("278", "Ben Nevis", "nn166712"), "six-figure reference"},
        {"hills", header + HillLine("278", "Ben Nevis", "NN166712", "101"), "classes"},
        {"hills", header + HillLine("278", "Ben Nevis", "NN166712", std::string(53, '2')), "classes"},
        {"hills", header + HillLine("1", "A", "NO000000") + HillLine("2", "B", "NN000000"),
         "line 3: square NN stands after square NO"},
        {"hills", header + HillLine("1", "A", "NN000000") + HillLine("2", "B", "NO000000") +
                      HillLine("3", "C", "NN000001"),
         "stands after"},
        {"hills", header + nevis.substr(0, nevis.size() - 1), "no line end"},
        {"hills", header + "278,\"Ben Nevis,1344\n", "line 2: line break inside a quoted field"},
        {"hills", header + "278,\"Ben\"Nevis,1344\n", "text after a closing quote"},
        {"hills", header + "278,Ben Nevis,1344,4411,1344,41,NN166712,NN1666671288,1,2,Sea,0," +
                      std::string(kFlags) + "\r\n",
         "carriage return"},
        {"hills", header + "278,Ben Nevis,1344,4411,2000,41,NN166712,NN1666671288,1,2,Sea,0," +
                      std::string(kFlags) + "\n",
         "drop 2000 is outside 0 to 1344"},
        {"places", "name,county,gridref\n", "the header"},
        {"places", "name,county,gridref,x,y,local_type\nAbbey,,ST140106,1,2,Hamlet\n", "line 2: empty county"},
        {"places", "name,county,gridref,x,y,local_type\nAbbey,DEVON,ST1401,1,2,Hamlet\n", "six-figure"},
        {"places", "name,county,gridref,x,y,local_type\nAbbey,DEVON,ST140106,314000,10600,Suburb\n",
         "line 2: unknown kind of place \"Suburb\""},
        {"places", "name,county,gridref,x,y,local_type\nAbbey,DEVON,ST140106,31x,10600,Hamlet\n", "easting"},
        {"places", "name,county,gridref,x,y,local_type\nAbbey,DEVON,ST140106,314000.,10600,Hamlet\n", "easting"},
        {"places", "name,county,gridref,x,y,local_type\nAbbey,DEVON,ST140106,314000,1300000,Hamlet\n", "northing"},
        {"places", "name,county,gridref,x,y,local_type\nSea,DEVON,ST140106,650000,50000,Hamlet\n", "no square"},
        {"trees", header + nevis, "usage"},
    };
    for (const Case& c : cases) {
        const Generated g = Generate(c.kind, c.csv);
        EXPECT_NE(g.status, 0) << c.csv;
        // Generate leaves output empty only when no output file exists. So a failing run must not
        // create the file at all, not merely leave it empty.
        EXPECT_EQ(g.output, "") << c.csv;
        EXPECT_NE(g.err.find(c.message), std::string::npos) << c.message << " / " << g.err;
    }
}
