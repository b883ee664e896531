// Reading the last-used square at start-up: the first word of the file and the square it names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "map/LastUsedSquare.h"

namespace {

// One parameterised case: the raw bytes written to the file, the word ReadLastUsedSquare must
// return, and what SquareFromText must then derive from that word. The name also becomes the
// generated test name, which googletest allows to hold only letters, digits and underscores.
struct LastUsedCase {
    const char* name;
    std::string bytes;
    std::string text;
    std::string letters;
    int east;
    int north;
};

// googletest picks this overload for the parameter type and prints only the case name, so a
// failure never dumps the raw bytes, several of which are blanks, control characters or zero
// bytes.
void PrintTo(const LastUsedCase& c, std::ostream* os)
{
    *os << c.name;
}

class LastUsedFile : public ::testing::TestWithParam<LastUsedCase> {};

TEST_P(LastUsedFile, FirstWordAndSquare)
{
    const LastUsedCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "BrackwoldLastUsed.txt";
    TempDir::Write(path, c.bytes);
    // Preset to a value no case expects, so a read that returned true without writing the text
    // fails every case.
    std::string text = "unchanged";
    ASSERT_TRUE(ReadLastUsedSquare(path, text));
    EXPECT_EQ(text, c.text);
    std::string letters;
    // Start at -1 so the many expected zeros prove SquareFromText wrote them. The expected numbers
    // match taking the three characters after the letters, then the next three, each read as
    // AtoiValue reads them and divided by 100: NN123456 gives 123 and 456, so 1 and 4; SU9z9123
    // gives 9 and 123, so 0 and 1; NN-99+4x gives -99 and 4, both 0.
    int east = -1, north = -1;
    SquareFromText(text, letters, east, north);
    EXPECT_EQ(letters, c.letters);
    EXPECT_EQ(east, c.east);
    EXPECT_EQ(north, c.north);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LastUsedFile,
    ::testing::Values(
        LastUsedCase{"Plain", "SV000000", "SV000000", "SV", 0, 0},
        LastUsedCase{"BlanksAndLineEnd", "  NN123456\r\n", "NN123456", "NN", 1, 4},
        LastUsedCase{"AllBlankKinds", " \t\n\r\v\fHP512843 trailing words", "HP512843", "HP", 5, 8},
        LastUsedCase{"Short", "NN1", "NN1", "NN", 0, 0},
        LastUsedCase{"OneLetter", "N", "N", "N", 0, 0},
        LastUsedCase{"Empty", "", "", "", 0, 0},
        LastUsedCase{"BlanksOnly", "   \n\t ", "", "", 0, 0},
        LastUsedCase{"ZeroByteEndsWord", std::string("NN16\0" "0600", 9), "NN16", "NN", 0, 0},
        LastUsedCase{"LeadingZeroByte", std::string("\0NN100600", 9), "", "", 0, 0},
        LastUsedCase{"SignAndBlankInPieces", "NN-99+4x", "NN-99+4x", "NN", 0, 0},
        LastUsedCase{"DigitsThenLetters", "SU9z9123", "SU9z9123", "SU", 0, 1},
        LastUsedCase{"SixDigitsNoLetters", "000000", "000000", "00", 0, 0},
        LastUsedCase{"TenFigureText", "NN1666671288", "NN1666671288", "NN", 1, 6}),
    [](const ::testing::TestParamInfo<LastUsedCase>& info) { return info.param.name; });

TEST(LastUsedFileLimits, LongWordIsCutTo1023Characters)
{
    TempDir dir;
    const std::string path = dir / "BrackwoldLastUsed.txt";
    // Only the first kLastUsedTextLimit characters of the long word come back, and the following
    // word NH000000 is never reached. The square still comes from the leading NN700800, giving NN,
    // 7 and 8.
    const std::string word = "NN700800" + std::string(3000, 'x');
    TempDir::Write(path, "  " + word + " NH000000");
    std::string text;
    ASSERT_TRUE(ReadLastUsedSquare(path, text));
    EXPECT_EQ(text, word.substr(0, kLastUsedTextLimit));
    std::string letters;
    int east = 0, north = 0;
    SquareFromText(text, letters, east, north);
    EXPECT_EQ(letters, "NN");
    EXPECT_EQ(east, 7);
    EXPECT_EQ(north, 8);
}

TEST(LastUsedFileLimits, MissingUnwritableOrLinkedFileCannotBeOpened)
{
    TempDir dir;
    std::string text = "NN100600";
    // A missing file makes the read return false and leaves the caller's text as it was.
    EXPECT_FALSE(ReadLastUsedSquare(dir / "BrackwoldLastUsed.txt", text));
    EXPECT_EQ(text, "NN100600");

    // Opened for reading and writing: a file the user may not write counts as not openable.
    const std::string readOnly = dir / "readonly.txt";
    TempDir::Write(readOnly, "SV000000");
    ::chmod(readOnly.c_str(), 0444);
    // A process running as root can open a read-only file for writing anyway, so this check runs
    // only for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(ReadLastUsedSquare(readOnly, text));
    }

    // A symbolic link planted in place of the file is not followed.
    const std::string target = dir / "elsewhere.txt";
    TempDir::Write(target, "SV000000");
    const std::string link = dir / "link.txt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(ReadLastUsedSquare(link, text));

    // Never created by reading.
    EXPECT_FALSE(std::ifstream(dir / "BrackwoldLastUsed.txt").good());
}

TEST(StartSquare, LettersThatNameNoSquareStartAtNN16)
{
    // A word whose first two characters name a known square is kept whole, whatever follows it, as
    // NN1 and HP512843x show. Anything else becomes NN100600, including the empty word, lowercase
    // letters, digits, a blank, and a single letter.
    const std::pair<const char*, const char*> cases[] = {
        {"NN123456", "NN123456"}, {"SV000000", "SV000000"}, {"NN1", "NN1"},   {"HP512843x", "HP512843x"},
        {"", "NN100600"},         {"000000", "NN100600"},   {"00", "NN100600"}, {"XX123456", "NN100600"},
        {"N", "NN100600"},        {"nn100600", "NN100600"}, {"  100600", "NN100600"}, {"N N100600", "NN100600"},
    };
    for (const auto& [word, text] : cases)
        EXPECT_EQ(StartSquareText(word), text) << '"' << word << '"';
}

TEST(AtoiValue, ReadsAsTheCLibraryDoes)
{
    // The expected values follow atoi: leading blanks and tabs are skipped, one sign is read,
    // digits stop at the first other character, and a sign with no digits after it gives 0, as "-
    // 1" does.
    const std::pair<const char*, int> cases[] = {
        {"123", 123}, {"007", 7}, {"", 0}, {"abc", 0}, {" 12", 12}, {"-5", -5},
        {"+9", 9}, {"9a9", 9}, {"- 1", 0}, {"\t42", 42},
    };
    for (const auto& [piece, value] : cases)
        EXPECT_EQ(AtoiValue(piece), value) << '"' << piece << '"';
}

} // namespace
