// The information text that describes the hills around a map position, and a hill's results line.
#include "data/HillDescriptions.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Stands for "a drop of 50 m or more" among the class positions of the word tables.
constexpr int kLump = -1;
constexpr int kLumpDrop = 50;

struct ClassWord {
    int position;
    const char* word;
};

// Every class a hill has, in this order, each followed by ", ".
constexpr ClassWord kDescriptionWords[] = {
    {kMunro, "Munro"}, {kMunroTop, "Munro Top"}, {kCorbett, "Corbett"}, {kCorbettTop, "Corbett Top"},
    {kGraham, "Graham"}, {kGrahamTop, "Graham Top"}, {kDonald, "Donald"}, {kDonaldTop, "Donald Top"},
    {kNuttall, "Nuttall"}, {kWainwright, "Wainwight"},
    {kWainwrightOutlyingFell, "Wainwright Outlying Fell"}, {kEthel, "Ethel"},
    {kHighHill, "High Hill"}, {kMarilyn, "Marilyn"}, {kMarilynTwin, "Marilyn Twin"}, {kHump, "Hump"},
    {kHumpTwin, "Hump Twin"}, {kLump, "Lump"}, {kTump, "Tump"}, {kSimm, "Simm"}, {kDodd, "Dodd"},
    {kHewitt, "Hewitt"}, {kDewey, "Dewey"}, {kBirkett, "Birkett"}, {kDonaldDewey, "Donald Dewey"},
    {kHighlandFive, "HighlandFive"}, {kTump400, "Tump 400-499m"}, {kTump300, "Tump 300-399m"},
    {kTump200, "Tump 200-299m"}, {kTump100, "Tump 100-199m"}, {kTump0, "Tump 0-99m"},
    {kSynge, "Synge"}, {kFellranger, "Fellranger"}, {kCountyTop, "County Top"},
    {kCountyTopTwin, "County Top Twin"}, {kCountyTopLondon, "Count Top London"},
    {kCountyTopLondonTwin, "County Top London Twin"}, {kSubMarilyn, "Sub Marilyn"},
    {kSubHump, "Sub Hump"}, {kSubSimm, "Sub Simm"}, {kSubDodd, "Sub Dodd"},
    {kSubTump400, "Sub Tump 400-499m"}, {kSignificantIsland, "Significant Island of Britain"},
    {kMurdo, "Murdo"}, {kBuxtonLewis, "Buxton and Lewis"}, {kBridge, "Bridge"}, {kYeaman, "Yeaman"},
    {kClem, "Clem"}, {kTrail100, "Trail 100"}, {kDeletedMunroTop, "Deleted Munro Top"},
    {kDeletedCorbett, "Deleted Corbett"}, {kDeletedGraham, "Deleted Graham"},
    {kDeletedNuttall, "Deleted Nuttall"}, {kDeletedDonaldTop, "Deleted Donald Top"},
};

// Results line, main lists: the first that applies.
constexpr ClassWord kMainListWords[] = {
    {kMunro, "Munro"}, {kMunroTop, "Munro Top"}, {kCorbett, "Corbett"}, {kGraham, "Graham"},
    {kDonald, "Donald"}, {kDonaldTop, "Donald Top"}, {kGrahamTop, "Graham Top"},
    {kCorbettTop, "Corbett Top"}, {kDeletedMunroTop, "Deleted Munro Top"},
    {kDeletedCorbett, "Deleted Corbett"}, {kDeletedGraham, "Deleted Graham"},
    {kDeletedNuttall, "Deleted Nuttall"}, {kDeletedDonaldTop, "Deleted Donald Top"},
};

// Results line, companion lists: all that apply.
constexpr ClassWord kCompanionWords[] = {
    {kSignificantIsland, "Significant Island of Britain"}, {kMurdo, "Murdo"},
    {kBuxtonLewis, "Buxton and Lewis"}, {kBridge, "Bridge"}, {kYeaman, "Yeaman"}, {kClem, "Clem"},
    {kTrail100, "Trail 100"}, {kEthel, "Ethel"}, {kHighHill, "High Hill"}, {kNuttall, "Nuttall"},
    {kWainwright, "Wainwight"}, {kBirkett, "Birkett"}, {kWainwrightOutlyingFell, "Wainwright OF"},
    {kHewitt, "Hewitt"}, {kMarilyn, "Marilyn"}, {kHump, "Hump"}, {kHumpTwin, "HumpTwin"},
    {kLump, "Lump"},
};

// Results line, prominence lists: the first that applies.
constexpr ClassWord kProminenceWords[] = {
    {kTump, "Tump"}, {kSimm, "Simm"}, {kDodd, "Dodd"}, {kDewey, "Dewey"},
    {kMarilynTwin, "Marilyn Twin"}, {kDonaldDewey, "Donald Dewey"}, {kHighlandFive, "HighlandFive"},
    {kTump400, "Tump 400-499m"}, {kTump300, "Tump 300-399m"}, {kTump200, "Tump 200-299m"},
    {kTump100, "Tump 100-199m"}, {kTump0, "Tump 0-99m"}, {kSynge, "Synge"},
    {kFellranger, "Fellranger"}, {kCountyTop, "CTop"}, {kCountyTopTwin, "CTop Twin"},
    {kCountyTopLondon, "CTop London"}, {kCountyTopLondonTwin, "CTop London Twin"},
    {kSubMarilyn, "Sub Marilyn"}, {kSubHump, "Sub Hump"}, {kSubSimm, "Sub Simm"},
    {kSubDodd, "Sub Dodd"}, {kSubTump400, "Sub Tump 400-499m"},
};

bool HasClass(const HillRecord& hill, int position)
{
    return position == kLump ? hill.drop >= kLumpDrop : hill.classes[position] != 0;
}

// Appends printf-formatted text; short texts are formatted on the stack.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void AppendFormat(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(length) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(length));
    } else {
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[start], static_cast<size_t>(length) + 1, format, copy);
        out.resize(start + static_cast<size_t>(length));
    }
    va_end(copy);
}

// Appends an integer as "%d" writes it. The texts below are built piece by piece instead of
// through printf: the hover description is rebuilt on every pointer move.
void AppendInt(std::string& out, int32_t value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

// Appends "%03d" of a number from 0 to 999.
void AppendThreeDigits(std::string& out, int value)
{
    const char digits[3] = {static_cast<char>('0' + value / 100), static_cast<char>('0' + value / 10 % 10),
                            static_cast<char>('0' + value % 10)};
    out.append(digits, 3);
}

// The header line "OS Grid: %s%03d%03d\r\n".
void AppendHeader(std::string& out, const char* letters, int easting, int northing)
{
    if (easting < 0 || easting > 999 || northing < 0 || northing > 999) {
        AppendFormat(out, "OS Grid: %s%03d%03d\r\n", letters, easting, northing);
        return;
    }
    out += "OS Grid: ";
    out += letters;
    AppendThreeDigits(out, easting);
    AppendThreeDigits(out, northing);
    out += "\r\n";
}

void AppendDescriptionLine(std::string& out, const HillRecord& hill,
                           const std::vector<int32_t>* climbedDates)
{
    // "%s (%s) %s (%dm, %df). Landranger: %s. Hill Number %d. "
    out += hill.gridRef6;
    out += " (";
    out += hill.gridRef10;
    out += ") ";
    out += hill.name;
    out += " (";
    AppendInt(out, hill.heightMetres);
    out += "m, ";
    AppendInt(out, hill.heightFeet);
    out += "f). Landranger: ";
    out += hill.landranger;
    out += ". Hill Number ";
    AppendInt(out, hill.number);
    out += ". ";
    for (const ClassWord& cls : kDescriptionWords) {
        if (HasClass(hill, cls.position)) {
            out += cls.word;
            out += ", ";
        }
    }
    out += " Drop ";
    AppendInt(out, hill.drop);
    out += 'm';
    if (climbedDates && hill.number >= 0 &&
        static_cast<size_t>(hill.number) < climbedDates->size()) {
        const int32_t date = (*climbedDates)[static_cast<size_t>(hill.number)];
        if (date != 0)
            AppendFormat(out, ", Date Climbed %02d/%02d/%04d", date % 100, (date / 100) % 100,
                         date / 10000);
    }
    out += "\r\n";
}

// Writes "%s%03d%03d" of two letters and an easting and northing from 0 to 999 into nine bytes;
// done by hand because it runs nine times on every pointer move.
void WriteSixFigureRef(char out[9], const char* letters, int easting, int northing)
{
    out[0] = letters[0];
    out[1] = letters[1];
    out[2] = static_cast<char>('0' + easting / 100);
    out[3] = static_cast<char>('0' + easting / 10 % 10);
    out[4] = static_cast<char>('0' + easting % 10);
    out[5] = static_cast<char>('0' + northing / 100);
    out[6] = static_cast<char>('0' + northing / 10 % 10);
    out[7] = static_cast<char>('0' + northing % 10);
    out[8] = '\0';
}

} // namespace

std::string HillDescriptionLine(const HillRecord& hill, const std::vector<int32_t>* climbedDates)
{
    std::string line;
    AppendDescriptionLine(line, hill, climbedDates);
    return line;
}

namespace {

// The eight bytes of a six-figure text as one number, for comparing whole texts at once.
uint64_t TextWord(const char* text)
{
    uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

// The three easting digits (bytes 2 to 4) of a six-figure text as a number that orders like the
// text does.
uint32_t EastingKey(const char* text)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[4]));
}

} // namespace

std::string DescribeHillsNear(const HillRecord* hills, const char (*gridRefs)[9],
                              const int32_t firstHill[kSquareCells], const char* letters, int easting,
                              int northing, const std::vector<int32_t>* climbedDates)
{
    std::string text;
    text.reserve(1024);
    AppendHeader(text, letters, easting, northing);

    // Only a named square holds hills: any other text (empty, lower case, longer) lists none.
    const int cell = std::strlen(letters) == 2 ? FindSquare(letters) : -1;
    if (cell < 0)
        return text;

    // The neighbourhood: the six-figure texts of the cell and the eight around it that lie inside
    // the square, easting in the outer loop.
    char cells[9][9];
    uint64_t cellWords[9];
    int cellCount = 0;
    for (int e = easting - 1; e <= easting + 1; ++e) {
        for (int n = northing - 1; n <= northing + 1; ++n) {
            if (e >= 0 && e <= 999 && n >= 0 && n <= 999) {
                WriteSixFigureRef(cells[cellCount], letters, e, n);
                cellWords[cellCount] = TextWord(cells[cellCount]);
                ++cellCount;
            }
        }
    }
    if (cellCount == 0)
        return text;
    // The cells' easting digits lie between those of the first and the last cell; a reference
    // whose easting digits fall outside cannot equal any cell and is passed over at once.
    const uint32_t lowEasting = EastingKey(cells[0]);
    const uint32_t eastingSpan = EastingKey(cells[cellCount - 1]) - lowEasting;

    // The square's run, up to the first reference of another square. Each reference is a nine-byte
    // slot holding eight characters and a zero (or a shorter text padded with zeros, such as the
    // empty text that ends the table), so reading eight bytes of it is always safe, and eight
    // equal bytes are two equal texts.
    const char letter0 = letters[0];
    const char letter1 = letters[1];
    for (int32_t index = firstHill[cell];; ++index) {
        const char* ref = gridRefs[index];
        if (ref[0] != letter0 || ref[1] != letter1)
            break;
        if (EastingKey(ref) - lowEasting > eastingSpan)
            continue;
        const uint64_t word = TextWord(ref);
        for (int c = 0; c < cellCount; ++c) {
            if (word == cellWords[c] && ref[8] == '\0') {
                AppendDescriptionLine(text, hills[index], climbedDates);
                break;
            }
        }
    }
    return text;
}

namespace {

// The eight bytes of a six-figure text as a number that orders like the text does.
uint64_t OrderKey(const char* text)
{
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i)
        key = (key << 8) | static_cast<unsigned char>(text[i]);
    return key;
}

// The built-in table's six-figure references in text order, each with its record index. The
// records of one 100 m cell stand together here, so the nine cells of a position are three short
// runs (one per easting), each found by a binary search instead of a pass over the square's run.
struct ReferenceOrder {
    std::vector<uint64_t> keys;
    std::vector<int32_t> records;
    // Whether each square's records form one run in the table, as the scan of a square assumes;
    // when they do not, the scan itself is used.
    bool grouped = true;
};

const ReferenceOrder& BuiltInReferenceOrder()
{
    static const ReferenceOrder order = [] {
        ReferenceOrder o;
        std::vector<std::pair<uint64_t, int32_t>> pairs;
        bool seen[kSquareCells] = {};
        int lastCell = -1;
        for (int32_t i = 0; g_HillGridRefs[i][0] != '\0'; ++i) {
            const char* ref = g_HillGridRefs[i];
            const int cell = FindSquare(std::string(ref, std::min<size_t>(2, std::strlen(ref))));
            if (cell != lastCell) {
                if (cell >= 0 && seen[cell])
                    o.grouped = false;
                if (cell >= 0)
                    seen[cell] = true;
                lastCell = cell;
            }
            if (std::strlen(ref) == 8)   // only an eight-character text can equal a cell's text
                pairs.emplace_back(OrderKey(ref), i);
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [key, record] : pairs) {
            o.keys.push_back(key);
            o.records.push_back(record);
        }
        return o;
    }();
    return order;
}

} // namespace

std::string DescribeHillsNear(const char* letters, int easting, int northing,
                              const std::vector<int32_t>* climbedDates)
{
    const ReferenceOrder& order = BuiltInReferenceOrder();
    const int cell = std::strlen(letters) == 2 ? FindSquare(letters) : -1;
    if (!order.grouped || cell < 0)
        return DescribeHillsNear(g_Hills, g_HillGridRefs, g_SquareFirstHill, letters, easting, northing,
                                 climbedDates);

    std::string text;
    text.reserve(1024);
    AppendHeader(text, letters, easting, northing);

    // The scan of the square starts at its index entry and lists a record only while the records
    // from there on carry the square's letters: with the square's records in one run, that is every
    // matching record from the entry on, provided the entry itself lies in the square.
    const int32_t start = g_SquareFirstHill[cell];
    if (g_HillGridRefs[start][0] != letters[0] || g_HillGridRefs[start][1] != letters[1])
        return text;

    // For each easting of the neighbourhood, its cells are the texts from northing - 1 to
    // northing + 1 (inside the square): one run of the reference order.
    int32_t found[64];
    int count = 0;
    bool overflow = false;
    const int lowNorthing = std::max(northing - 1, 0);
    const int highNorthing = std::min(northing + 1, 999);
    for (int e = std::max(easting - 1, 0); e <= std::min(easting + 1, 999) && lowNorthing <= highNorthing; ++e) {
        char low[9], high[9];
        WriteSixFigureRef(low, letters, e, lowNorthing);
        WriteSixFigureRef(high, letters, e, highNorthing);
        const uint64_t lowKey = OrderKey(low), highKey = OrderKey(high);
        for (auto at = std::lower_bound(order.keys.begin(), order.keys.end(), lowKey);
             at != order.keys.end() && *at <= highKey; ++at) {
            const int32_t record = order.records[static_cast<size_t>(at - order.keys.begin())];
            if (record < start)
                continue;
            if (count == 64) {
                overflow = true;
                break;
            }
            found[count++] = record;
        }
    }
    if (overflow)   // more hills than any real neighbourhood holds: let the scan list them
        return DescribeHillsNear(g_Hills, g_HillGridRefs, g_SquareFirstHill, letters, easting, northing,
                                 climbedDates);
    std::sort(found, found + count);   // in table order, as the scan lists them
    for (int i = 0; i < count; ++i)
        AppendDescriptionLine(text, g_Hills[found[i]], climbedDates);
    return text;
}

std::string HillResultLine(const HillRecord& hill)
{
    std::string line;
    AppendFormat(line, "%s (%s) (%dm). Landranger: %s. ", hill.name, hill.gridRef6,
                 hill.heightMetres, hill.landranger);
    for (const ClassWord& cls : kMainListWords) {
        if (HasClass(hill, cls.position)) {
            line += ' ';
            line += cls.word;
            break;
        }
    }
    for (const ClassWord& cls : kCompanionWords) {
        if (HasClass(hill, cls.position)) {
            line += ' ';
            line += cls.word;
        }
    }
    for (const ClassWord& cls : kProminenceWords) {
        if (HasClass(hill, cls.position)) {
            line += ' ';
            line += cls.word;
            break;
        }
    }
    return line;
}

std::string HillResultLine(int index)
{
    return HillResultLine(g_Hills[index]);
}

void AddHillToResults(int index, ResultsList& list)
{
    list.AddString(HillResultLine(index), {ResultItem::Hill, index});
}
