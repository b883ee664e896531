// The GPX reader: expat streams the file with its document type refused (so no entity is ever
// declared and no external one fetched), the points' latitudes and longitudes are gathered per line,
// then turned into National Grid metres in one pass and those outside Great Britain dropped.
#include "log/GpxTrack.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <expat.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "grid/NationalGrid.h"
#include "grid/Osgb.h"
#include "log/OwnLog.h"
#include "platform/Text.h"

namespace {

struct RawPoint {
    double longitude = 0;
    double latitude = 0;
    bool usable = false;
};

// What the parse has gathered so far.
struct GpxParse {
    XML_Parser parser = nullptr;
    std::vector<std::vector<RawPoint>> lines;
    bool sawRoot = false;
    bool refused = false;       // stopped on purpose; message says why
    std::string message;
    int depth = 0;
    bool inPoint = false;
    int pointDepth = 0;
    bool inTime = false;
    std::string timeText;
    int32_t firstDate = 0;
    bool dateLooked = false;    // the first time stamp of a point has been taken
    RawPoint point;
};

// The element's name without a namespace prefix.
const char* LocalName(const XML_Char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

bool ParseDegrees(const char* text, double low, double high, double& value)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    const char* end = text + std::strlen(text);
    while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    if (*text == '+')
        ++text;
    double v = 0;
    const auto result = std::from_chars(text, end, v);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

void Refuse(GpxParse& parse, std::string message)
{
    if (!parse.refused) {
        parse.refused = true;
        parse.message = std::move(message);
    }
    XML_StopParser(parse.parser, XML_FALSE);
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& parse = *static_cast<GpxParse*>(data);
    const char* local = LocalName(name);
    ++parse.depth;
    if (!parse.sawRoot) {
        if (std::strcmp(local, "gpx") != 0) {
            Refuse(parse, FormatText("its first element is <%.40s>, not <gpx>", name));
            return;
        }
        parse.sawRoot = true;
        return;
    }
    if (parse.inPoint) {
        if (std::strcmp(local, "time") == 0 && parse.depth == parse.pointDepth + 1) {
            parse.inTime = true;
            parse.timeText.clear();
        }
        return;
    }
    const bool trackPoint = std::strcmp(local, "trkpt") == 0;
    if (trackPoint || std::strcmp(local, "rtept") == 0) {
        parse.inPoint = true;
        parse.pointDepth = parse.depth;
        parse.point = RawPoint();
        const char* lat = nullptr;
        const char* lon = nullptr;
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            if (std::strcmp(a[0], "lat") == 0)
                lat = a[1];
            else if (std::strcmp(a[0], "lon") == 0)
                lon = a[1];
        }
        parse.point.usable = lat != nullptr && lon != nullptr && ParseDegrees(lat, -90, 90, parse.point.latitude) &&
                             ParseDegrees(lon, -180, 180, parse.point.longitude);
        if (parse.lines.empty())
            parse.lines.emplace_back();
        return;
    }
    // Each track segment and each route starts a line of its own.
    if (std::strcmp(local, "trkseg") == 0 || std::strcmp(local, "rte") == 0 || std::strcmp(local, "trk") == 0)
        if (parse.lines.empty() || !parse.lines.back().empty())
            parse.lines.emplace_back();
}

void XMLCALL EndElement(void* data, const XML_Char*)
{
    auto& parse = *static_cast<GpxParse*>(data);
    if (parse.inPoint && parse.inTime && parse.depth == parse.pointDepth + 1) {
        parse.inTime = false;
        if (!parse.dateLooked) {
            parse.dateLooked = true;
            // The date as the time stamp writes it: "2024-06-01T09:12:00Z".
            size_t start = parse.timeText.find_first_not_of(" \t\r\n");
            int32_t date = 0;
            if (start != std::string::npos && ParseIsoDate(parse.timeText.substr(start, 10), date))
                parse.firstDate = date;
        }
    } else if (parse.inPoint && parse.depth == parse.pointDepth) {
        parse.inPoint = false;
        parse.lines.back().push_back(parse.point);
    }
    --parse.depth;
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length)
{
    auto& parse = *static_cast<GpxParse*>(data);
    if (parse.inTime && parse.timeText.size() < 64)
        parse.timeText.append(text, static_cast<size_t>(length));
}

void XMLCALL StartDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    Refuse(*static_cast<GpxParse*>(data), "it declares a document type, which a GPX file never needs");
}

void XMLCALL EntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*)
{
    Refuse(*static_cast<GpxParse*>(data), "it declares entities, which a GPX file never needs");
}

int XMLCALL ExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    return XML_STATUS_ERROR;  // never fetched
}

struct ParserDeleter {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

class GpxStream {
public:
    GpxStream() : parser_(XML_ParserCreate(nullptr))
    {
        parse_.parser = parser_.get();
        XML_Parser p = parser_.get();
        XML_SetUserData(p, &parse_);
        XML_SetElementHandler(p, StartElement, EndElement);
        XML_SetCharacterDataHandler(p, CharacterData);
        XML_SetStartDoctypeDeclHandler(p, StartDoctype);
        XML_SetEntityDeclHandler(p, EntityDeclaration);
        XML_SetExternalEntityRefHandler(p, ExternalEntity);
        XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    bool Valid() const { return parser_ != nullptr; }

    // Feeds the next piece; final marks the end of the file. False once the parse has failed.
    bool Feed(const char* bytes, size_t size, bool final)
    {
        while (size > 0 || final) {
            const int piece = static_cast<int>(std::min<size_t>(size, 1 << 20));
            const bool last = final && static_cast<size_t>(piece) == size;
            if (XML_Parse(parser_.get(), bytes, piece, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
                failedAtEnd_ = last;
                return false;
            }
            bytes += piece;
            size -= static_cast<size_t>(piece);
            if (last)
                break;
        }
        return true;
    }

    // The message for a failed parse, after "The track NAME is not read: ".
    std::string Failure() const
    {
        if (parse_.refused)
            return parse_.message;
        const XML_Error code = XML_GetErrorCode(parser_.get());
        const unsigned long line = XML_GetCurrentLineNumber(parser_.get());
        if (parse_.sawRoot && failedAtEnd_ &&
            (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN || code == XML_ERROR_PARTIAL_CHAR ||
             code == XML_ERROR_UNCLOSED_CDATA_SECTION))
            return FormatText("it is cut short (it ends at line %lu before its last element is closed)", line);
        if (!parse_.sawRoot)
            return FormatText("it is not a GPX file (line %lu: %s)", line, XML_ErrorString(code));
        return FormatText("it is not well-formed GPX (line %lu: %s)", line, XML_ErrorString(code));
    }

    GpxParse& Result() { return parse_; }

private:
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
    GpxParse parse_;
    bool failedAtEnd_ = false;
};

// Whether a point in National Grid metres lies in one of the grid's named 100 km squares.
bool InGreatBritain(double easting, double northing)
{
    const int cell = SquareCellAt(easting, northing);
    return cell >= 0 && IsNamedSquare(g_SquareLetters[cell]);
}

// Turns the gathered lines into National Grid lines, leaving out points outside Great Britain.
bool ToNationalGrid(const GpxParse& parse, GpxTrack& track, std::string& error)
{
    std::vector<double> x, y;
    for (const auto& line : parse.lines)
        for (const RawPoint& p : line) {
            // Latitudes and longitudes far from the country are dropped before the transformation.
            const bool near = p.usable && p.latitude > 49 && p.latitude < 62 && p.longitude > -10 && p.longitude < 3;
            x.push_back(near ? p.longitude : 0.0);
            y.push_back(near ? p.latitude : 0.0);
        }
    static const COsgbTransform transform;
    if (!transform.Valid()) {
        error = transform.Error();
        return false;
    }
    if (!transform.Transform(x, y)) {
        error = "the positions cannot be turned into National Grid references";
        return false;
    }
    size_t i = 0;
    for (const auto& line : parse.lines) {
        track.lines.emplace_back();
        for (const RawPoint& p : line) {
            const bool near = p.usable && p.latitude > 49 && p.latitude < 62 && p.longitude > -10 && p.longitude < 3;
            if (near && InGreatBritain(x[i], y[i])) {
                track.lines.back().push_back({x[i], y[i]});
                ++track.points;
            } else {
                ++track.skipped;
                if (!track.lines.back().empty())
                    track.lines.emplace_back();
            }
            ++i;
        }
        if (track.lines.back().empty())
            track.lines.pop_back();
    }
    return true;
}

bool Finish(GpxStream& stream, const std::string& name, GpxTrack& track, std::string& error)
{
    GpxParse& parse = stream.Result();
    if (!parse.sawRoot) {
        error = FormatText("The track %s is not read: it is not a GPX file (it has no <gpx> element).", name.c_str());
        return false;
    }
    std::string why;
    if (!ToNationalGrid(parse, track, why)) {
        error = FormatText("The track %s is not read: %s.", name.c_str(), why.c_str());
        return false;
    }
    track.firstDate = parse.firstDate;
    if (track.points == 0) {
        error = track.skipped == 0
                    ? FormatText("The track %s has no track or route points.", name.c_str())
                    : FormatText("The track %s has no points in Great Britain (%zu points lie elsewhere or have no "
                                 "usable position).",
                                 name.c_str(), track.skipped);
        return false;
    }
    return true;
}

} // namespace

bool ParseGpxTrack(const char* bytes, size_t size, const std::string& name, GpxTrack& track, std::string& error)
{
    track = GpxTrack();
    if (size > kLargestGpxFile) {
        error = FormatText("The track %s is larger than 100 MB and is not read.", name.c_str());
        return false;
    }
    GpxStream stream;
    if (!stream.Valid()) {
        error = "The XML reader cannot be started.";
        return false;
    }
    if (!stream.Feed(bytes, size, true)) {
        error = FormatText("The track %s is not read: %s.", name.c_str(), stream.Failure().c_str());
        return false;
    }
    return Finish(stream, name, track, error);
}

bool ReadGpxTrack(const std::string& path, GpxTrack& track, std::string& error)
{
    track = GpxTrack();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = FormatText("The track %s cannot be opened (error 0x%x).", path.c_str(), errno);
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = FormatText("The track %s is not a file.", path.c_str());
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kLargestGpxFile) {
        error = FormatText("The track %s is larger than 100 MB and is not read.", path.c_str());
        return false;
    }
    GpxStream stream;
    if (!stream.Valid()) {
        error = "The XML reader cannot be started.";
        return false;
    }
    std::vector<char> buffer(size_t{1} << 20);
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = FormatText("The track %s cannot be read (error 0x%x).", path.c_str(), errno);
            return false;
        }
        total += static_cast<size_t>(n);
        if (total > kLargestGpxFile) {  // the file grew while being read
            error = FormatText("The track %s is larger than 100 MB and is not read.", path.c_str());
            return false;
        }
        if (!stream.Feed(buffer.data(), static_cast<size_t>(n), n == 0)) {
            error = FormatText("The track %s is not read: %s.", path.c_str(), stream.Failure().c_str());
            return false;
        }
        if (n == 0)
            break;
    }
    return Finish(stream, path, track, error);
}
