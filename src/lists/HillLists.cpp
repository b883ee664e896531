// The hill lists: names, membership, progress and export.
#include "lists/HillLists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "grid/Osgb.h"
#include "platform/Text.h"

namespace {

// The lists by class position, named as the hill description names them, spelled right.
constexpr const char* kListNames[kClassCount] = {
    "Marilyn", "Marilyn Twin", "Hump", "Hump Twin", "Tump", "Simm", "Dodd", "Munro", "Munro Top", "Corbett",
    "Graham", "Donald", "Donald Top", "Hewitt", "Nuttall", "Dewey", "Donald Dewey", "HighlandFive",
    "Tump 400-499m", "Tump 300-399m", "Tump 200-299m", "Tump 100-199m", "Tump 0-99m", "Wainwright",
    "Wainwright Outlying Fell", "Birkett", "Synge", "Fellranger", "County Top", "County Top Twin",
    "County Top London", "County Top London Twin", "Sub Marilyn", "Sub Hump", "Sub Simm", "Sub Dodd",
    "Sub Tump 400-499m", "Corbett Top", "Graham Top", "Ethel", "High Hill", "Significant Island of Britain",
    "Murdo", "Buxton and Lewis", "Bridge", "Yeaman", "Clem", "Trail 100", "Deleted Munro Top",
    "Deleted Corbett", "Deleted Graham", "Deleted Nuttall", "Deleted Donald Top",
};

std::string Lower(std::string text)
{
    // Each byte goes through unsigned char, because tolower needs a value an unsigned char can
    // hold, and UTF-8 bytes are negative as char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    // Only spaces and tabs are trimmed, so "  Munro\t" becomes "Munro", and a text of blanks alone
    // becomes empty.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A CSV field, quoted when it holds a comma, a quote or a line end (quotes doubled inside).
void AppendCsvField(std::string& out, const std::string& field)
{
    // For example, Sgurr "Mor" is written as "Sgurr ""Mor""" with quotes around it, while a plain
    // name is copied as it is.
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Text for XML character data and attribute values: the five special characters escaped, UTF-8
// copied as it is, control characters left out, and each byte that is not UTF-8 (and the two
// code points XML forbids, U+FFFE and U+FFFF) written as U+FFFD, so the file stays well-formed.
void AppendXml(std::string& out, const std::string& text)
{
    const std::string_view all(text);
    for (size_t at = 0; at < all.size();) {
        const size_t length = Utf8SequenceLength(all.substr(at));
        const std::string_view sequence = all.substr(at, length);
        // A length of 0 marks a byte that starts no valid sequence. The loop steps past that
        // single byte so that it always moves forward.
        at += length == 0 ? 1 : length;
        if (length == 0 || sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF") {
            out += "\xEF\xBF\xBD";
            continue;
        }
        if (length > 1) {
            out += sequence;
            continue;
        }
        switch (const char c = sequence[0]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Line feeds and carriage returns are dropped as well, so the text cannot break across
            // lines. Bytes from 0x20 up are kept.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
}

bool AllDigits(const char* text, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

} // namespace

std::string HillListName(int list)
{
    // kNoHills and every other out-of-range value fall through to the empty name.
    if (list == kAllHills)
        return kAllHillsName;
    if (list < 0 || list >= kClassCount)
        return "";
    return kListNames[list];
}

bool FindHillList(const std::string& name, int& list)
{
    const std::string wanted = Lower(Trim(name));
    // Both names for every hill are compared in lower case after trimming, so "ALL " and "all
    // hills" both match.
    if (wanted == "all" || wanted == Lower(kAllHillsName)) {
        list = kAllHills;
        return true;
    }
    // The first class whose name matches wins, taken in class order.
    for (int i = 0; i < kClassCount; ++i) {
        if (wanted == Lower(kListNames[i])) {
            list = i;
            return true;
        }
    }
    return false;
}

std::string HillListNames(const char* separator)
{
    std::string names;
    for (int i = 0; i < kClassCount; ++i) {
        if (i > 0)
            names += separator;
        names += kListNames[i];
    }
    return names;
}

bool InHillList(const HillRecord& hill, int list)
{
    if (list == kAllHills)
        return true;
    // The range check means kNoHills (-2), or any index outside the table, belongs to no list.
    return list >= 0 && list < kClassCount && hill.classes[list] != 0;
}

int32_t ClimbDate(const HillRecord& hill, const std::vector<int32_t>* climbedDates)
{
    // The hill's number is its index in the log's vector. A number past the vector's end is read
    // as not climbed instead of indexing out of range.
    if (climbedDates == nullptr || hill.number < 0 || static_cast<size_t>(hill.number) >= climbedDates->size())
        return 0;
    return (*climbedDates)[static_cast<size_t>(hill.number)];
}

std::string ClimbDateText(int32_t date)
{
    if (date == 0)
        return "";
    // For 20190512 this gives year 2019, month 5 and day 12, written "2019-05-12". 20191345 has
    // month 13 and is written "20191345". Every day up to 31 passes in any month, so 20190231
    // becomes "2019-02-31".
    const int32_t year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
        return FormatText("%04d-%02d-%02d", year, month, day);
    return std::to_string(date);
}

std::vector<ListProgress> HillListProgress(const HillRecord* hills, const std::vector<int32_t>* climbedDates)
{
    std::vector<ListProgress> progress(kClassCount);
    // The table ends at the first record whose number is 0. A hill that sits on several lists adds
    // to each of them.
    for (const HillRecord* hill = hills; hill->number != 0; ++hill) {
        const int32_t date = ClimbDate(*hill, climbedDates);
        for (int list = 0; list < kClassCount; ++list) {
            if (hill->classes[list] == 0)
                continue;
            ListProgress& p = progress[static_cast<size_t>(list)];
            ++p.hills;
            // Any non-zero date counts as climbed, even one that is no calendar date. Dates in
            // yyyymmdd order like integers, so the largest is the latest.
            if (date != 0) {
                ++p.climbed;
                p.latest = std::max(p.latest, date);
            }
        }
    }
    return progress;
}

std::vector<const HillRecord*> HillsToExport(const HillRecord* hills, int list, ClimbFilter filter,
                                             const std::vector<int32_t>* climbedDates)
{
    std::vector<const HillRecord*> chosen;
    for (const HillRecord* hill = hills; hill->number != 0; ++hill) {
        if (!InHillList(*hill, list))
            continue;
        const bool climbed = ClimbDate(*hill, climbedDates) != 0;
        // ClimbFilter::All skips neither test. kNoHills yields an empty choice, because InHillList
        // refuses it.
        if ((filter == ClimbFilter::Climbed && !climbed) || (filter == ClimbFilter::Unclimbed && climbed))
            continue;
        chosen.push_back(hill);
    }
    return chosen;
}

std::string HillsCsv(const std::vector<const HillRecord*>& hills, const std::vector<int32_t>* climbedDates)
{
    // Every line, the header included, ends in CR LF.
    std::string out = "Number,Name,Metres,Grid reference,Climbed\r\n";
    for (const HillRecord* hill : hills) {
        out += std::to_string(hill->number);
        out += ',';
        AppendCsvField(out, hill->name);
        out += ',';
        out += std::to_string(hill->heightMetres);
        out += ',';
        AppendCsvField(out, hill->gridRef6);
        out += ',';
        // The last field is empty for a hill that was not climbed.
        out += ClimbDateText(ClimbDate(*hill, climbedDates));
        out += "\r\n";
    }
    return out;
}

bool SummitMetres(const HillRecord& hill, int64_t& easting, int64_t& northing)
{
    const char* ref = hill.gridRef10;
    // A reference must be 12 characters: two letters, then five digits of easting and five of
    // northing. The letters are checked only by FullCoordinatesMetres.
    if (ref == nullptr || std::strlen(ref) != 12 || !AllDigits(ref + 2, 10))
        return false;
    const std::string letters(ref, 2);
    // "NN1234567890" splits into letters NN, east 12345 and north 67890. These are metres within
    // the letters' square, and leading zeros are harmless.
    const int64_t east = std::atoll(std::string(ref + 2, 5).c_str());
    const int64_t north = std::atoll(std::string(ref + 7, 5).c_str());
    return FullCoordinatesMetres(letters, east, north, easting, northing);
}

bool HillLongitudesLatitudes(const std::vector<const HillRecord*>& hills, std::vector<double>& longitudes,
                             std::vector<double>& latitudes, std::string& error)
{
    // Both outputs are sized to the hills and cleared first. On a failure partway they hold what
    // was filled so far.
    longitudes.assign(hills.size(), 0.0);
    latitudes.assign(hills.size(), 0.0);
    for (size_t i = 0; i < hills.size(); ++i) {
        int64_t east = 0, north = 0;
        if (!SummitMetres(*hills[i], east, north)) {
            error = FormatText("hill %d has no usable ten-figure reference", hills[i]->number);
            return false;
        }
        // The grid metres are stored in the output vectors themselves, so that Inverse can turn
        // them into degrees in place.
        longitudes[i] = static_cast<double>(east);
        latitudes[i] = static_cast<double>(north);
    }
    // The PROJ transform is built once, on the first call, and then reused. A failed construction
    // stays failed, so every later call reports the same error.
    static const COsgbTransform transform;
    if (!transform.Valid()) {
        error = transform.Error();
        return false;
    }
    if (!transform.Inverse(longitudes, latitudes)) {
        error = "PROJ could not compute the latitudes and longitudes";
        return false;
    }
    return true;
}

bool HillsGpx(const std::vector<const HillRecord*>& hills, const std::vector<int32_t>* climbedDates,
              const std::string& title, std::string& gpx, std::string& error)
{
    std::vector<double> longitudes, latitudes;
    // When a hill lacks a usable reference, or PROJ fails, gpx is left as the caller passed it.
    if (!HillLongitudesLatitudes(hills, longitudes, latitudes, error))
        return false;
    gpx.clear();
    // This only reserves an estimated capacity, about 320 bytes per waypoint, and limits nothing.
    gpx.reserve(256 + hills.size() * 320);
    gpx += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"Brackwold\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
           "  <metadata>\n    <name>";
    AppendXml(gpx, title);
    gpx += "</name>\n  </metadata>\n";
    char number[64];
    for (size_t i = 0; i < hills.size(); ++i) {
        const HillRecord& hill = *hills[i];
        // Six decimals of a degree come to roughly a tenth of a metre. The formatted line stays
        // far below the 64-byte buffer.
        std::snprintf(number, sizeof number, "  <wpt lat=\"%.6f\" lon=\"%.6f\">\n", latitudes[i], longitudes[i]);
        gpx += number;
        gpx += "    <ele>";
        gpx += std::to_string(hill.heightMetres);
        gpx += "</ele>\n    <name>";
        AppendXml(gpx, hill.name);
        gpx += "</name>\n    <desc>";
        // gridRef10 cannot be null here, since HillLongitudesLatitudes already failed the export
        // for a null or malformed reference.
        AppendXml(gpx, hill.gridRef10);
        bool first = true;
        for (int list = 0; list < kClassCount; ++list) {
            if (hill.classes[list] == 0)
                continue;
            // The first list follows the reference after "; " and later ones after ", ". A Munro
            // that is also a Marilyn gives "NN1234567890; Marilyn, Munro", in class order.
            gpx += first ? "; " : ", ";
            first = false;
            // The list names come from the table above and hold no XML special characters, so they
            // are appended without escaping.
            gpx += kListNames[list];
        }
        const int32_t date = ClimbDate(hill, climbedDates);
        if (date != 0) {
            gpx += "; climbed ";
            // The date text may be the raw number when it is no calendar date. It is escaped like
            // any other text.
            AppendXml(gpx, ClimbDateText(date));
        }
        gpx += "</desc>\n    <sym>Summit</sym>\n  </wpt>\n";
    }
    gpx += "</gpx>\n";
    return true;
}
