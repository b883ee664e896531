// The GPX reader: expat streams the file with its document type refused (so no entity is ever
// declared and no external one fetched); the points' latitudes and longitudes are gathered a batch
// at a time, turned into National Grid metres and those outside Great Britain dropped, so that only
// the track itself grows with the file.
#include "log/GpxTrack.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <expat.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "grid/NationalGrid.h"
#include "grid/Osgb.h"
#include "log/OwnLog.h"
#include "platform/PlainFiles.h"
#include "platform/Text.h"

namespace {

// A raw point without a time.
constexpr int64_t kNoPointTime = INT64_MIN;

struct RawPoint {
    double longitude = 0;
    double latitude = 0;
    bool usable = false;
    bool startsLine = false;  // the first point of a track, track segment or route
    bool inRoute = false;     // a route's point (rtept)
    int64_t time = kNoPointTime;  // seconds since 1970 UTC
};

// Points gathered before they are turned into grid metres together.
constexpr size_t kBatch = 16384;

// The GPX elements that carry the walk; everything else, extensions included, is skipped whole.
enum class Element : uint8_t { Gpx, Track, Segment, Route, Point, Time };

// The namespaces of GPX 1.0 and 1.1, and expat's mark between a namespace and a local name.
constexpr const char* kGpx10 = "http://www.topografix.com/GPX/1/0";
constexpr const char* kGpx11 = "http://www.topografix.com/GPX/1/1";
constexpr char kNamespaceMark = '\n';

// What the parse has gathered so far.
struct GpxParse {
    XML_Parser parser = nullptr;
    GpxTrack* track = nullptr;               // where the points go
    const COsgbTransform* transform = nullptr;
    std::vector<RawPoint> pending;           // points not yet in the track
    bool lineStarts = false;                 // the next point starts a line of its own
    bool lineBroken = true;                  // the track's next kept point starts a new line
    bool sawRoot = false;
    bool refused = false;       // stopped on purpose; message says why
    std::string message;
    std::string gpxNamespace;   // the root's: GPX 1.0, GPX 1.1, or none for a file that names none
    std::vector<Element> open;  // the walk's elements open now, the root first
    size_t skipDepth = 0;       // elements open inside a skipped one (0: none is skipped)
    std::string timeText;
    int32_t firstDate = 0;
    bool dateLooked = false;    // the first time stamp of a point has been taken
    RawPoint point;
};

// An element's name as expat gives it with namespaces: "URI\nlocal", or "local" with none.
struct ElementName {
    std::string_view space;
    std::string_view local;
};

ElementName SplitName(const XML_Char* name)
{
    const std::string_view whole(name);
    const size_t mark = whole.find(kNamespaceMark);
    if (mark == std::string_view::npos)
        return {{}, whole};
    return {whole.substr(0, mark), whole.substr(mark + 1)};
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

// The root must be <gpx> of GPX 1.0 or 1.1 (or of no namespace at all, as some recorders write it).
void StartRoot(GpxParse& parse, const ElementName& name)
{
    if (name.local != "gpx") {
        Refuse(parse, FormatText("its first element is <%.40s>, not <gpx>", std::string(name.local).c_str()));
        return;
    }
    if (!name.space.empty() && name.space != kGpx10 && name.space != kGpx11) {
        Refuse(parse, FormatText("its <gpx> element belongs to %.80s, not to GPX 1.0 or 1.1",
                                 std::string(name.space).c_str()));
        return;
    }
    parse.sawRoot = true;
    parse.gpxNamespace = std::string(name.space);
    parse.open.push_back(Element::Gpx);
}

void StartPoint(GpxParse& parse, const XML_Char** attributes)
{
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
    parse.point.startsLine = parse.lineStarts;
    parse.point.inRoute = parse.open.size() >= 2 && parse.open[parse.open.size() - 2] == Element::Route;
    parse.lineStarts = false;
}

// Which of the walk's elements name is where it stands; false for any other element.
bool WalkElement(const std::string_view local, Element parent, Element& element)
{
    struct Place {
        const char* local;
        Element parent, element;
    };
    static const Place kPlaces[] = {
        {"trk", Element::Gpx, Element::Track},         {"trkseg", Element::Track, Element::Segment},
        {"trkpt", Element::Segment, Element::Point},   {"rte", Element::Gpx, Element::Route},
        {"rtept", Element::Route, Element::Point},     {"time", Element::Point, Element::Time},
    };
    for (const Place& place : kPlaces)
        if (place.parent == parent && local == place.local) {
            element = place.element;
            return true;
        }
    return false;
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& parse = *static_cast<GpxParse*>(data);
    if (parse.skipDepth > 0) {
        ++parse.skipDepth;
        return;
    }
    const ElementName split = SplitName(name);
    if (!parse.sawRoot) {
        StartRoot(parse, split);
        return;
    }
    // Elements of other namespaces, extensions, waypoints and whatever else does not carry the walk
    // are skipped with all they hold: a point inside them is not the walk's.
    Element element = Element::Gpx;
    if (split.space != parse.gpxNamespace || parse.open.empty() ||
        !WalkElement(split.local, parse.open.back(), element)) {
        parse.skipDepth = 1;
        return;
    }
    parse.open.push_back(element);
    switch (element) {
    case Element::Point:
        StartPoint(parse, attributes);
        break;
    case Element::Time:
        parse.timeText.clear();
        break;
    default:
        // Each track, track segment and route starts a line of its own.
        parse.lineStarts = true;
        break;
    }
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Two digits at text[at], within low and high.
bool TwoDigits(const std::string& text, size_t at, int low, int high, int& value)
{
    if (at + 2 > text.size() || !Digit(text[at]) || !Digit(text[at + 1]))
        return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return value >= low && value <= high;
}

// Days from 1970-01-01 to the date yyyymmdd of the proleptic Gregorian calendar.
int64_t DaysSince1970(int32_t date)
{
    int64_t y = date / 10000;
    const int64_t m = date / 100 % 100, d = date % 100;
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// A point's time as GPX writes it (ISO 8601: "2024-06-01T09:12:00Z", with or without fractions
// of a second, with "Z", an offset such as "+01:00", or neither for UTC) in whole seconds since
// 1970 UTC. False when the text is not such a time.
bool ParseGpxTime(const std::string& text, int64_t& seconds)
{
    int32_t date = 0;
    int hour = 0, minute = 0, second = 0;
    if (text.size() < 19 || !ParseIsoDate(text.substr(0, 10), date) || (text[10] != 'T' && text[10] != ' ') ||
        !TwoDigits(text, 11, 0, 23, hour) || text[13] != ':' || !TwoDigits(text, 14, 0, 59, minute) ||
        text[16] != ':' || !TwoDigits(text, 17, 0, 60, second))
        return false;
    size_t at = 19;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        while (at < text.size() && Digit(text[at]))
            ++at;
    }
    int64_t offset = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '+' ? 1 : -1;
        int hours = 0, minutes = 0;
        if (!TwoDigits(text, at + 1, 0, 23, hours))
            return false;
        at += 3;
        if (at < text.size() && text[at] == ':')
            ++at;
        if (!TwoDigits(text, at, 0, 59, minutes))
            return false;
        at += 2;
        offset = sign * (hours * 3600 + minutes * 60);
    } else if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    }
    if (at != text.size())
        return false;
    seconds = DaysSince1970(date) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return true;
}

void EndTime(GpxParse& parse)
{
    const size_t start = parse.timeText.find_first_not_of(" \t\r\n");
    const size_t end = parse.timeText.find_last_not_of(" \t\r\n");
    const std::string text = start == std::string::npos ? std::string() : parse.timeText.substr(start, end - start + 1);
    int64_t seconds = 0;
    if (ParseGpxTime(text, seconds))
        parse.point.time = seconds;
    if (parse.dateLooked)
        return;
    parse.dateLooked = true;
    // The date as the time stamp writes it: "2024-06-01T09:12:00Z".
    int32_t date = 0;
    if (text.size() >= 10 && ParseIsoDate(text.substr(0, 10), date))
        parse.firstDate = date;
}

void AddPoint(GpxParse& parse);

void XMLCALL EndElement(void* data, const XML_Char*)
{
    auto& parse = *static_cast<GpxParse*>(data);
    if (parse.skipDepth > 0) {
        --parse.skipDepth;
        return;
    }
    if (parse.open.empty())
        return;
    const Element element = parse.open.back();
    parse.open.pop_back();
    if (element == Element::Time)
        EndTime(parse);
    else if (element == Element::Point)
        AddPoint(parse);
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length)
{
    auto& parse = *static_cast<GpxParse*>(data);
    if (parse.skipDepth == 0 && !parse.open.empty() && parse.open.back() == Element::Time &&
        parse.timeText.size() < 64)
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
    GpxStream(GpxTrack& track, const COsgbTransform& transform)
        : parser_(XML_ParserCreateNS(nullptr, kNamespaceMark))
    {
        parse_.parser = parser_.get();
        parse_.track = &track;
        parse_.transform = &transform;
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

// The island of Ireland and its islands, Northern Ireland included, as longitude and latitude
// corners: a ring through the seas that part it from Great Britain (the Celtic Sea west of the
// Smalls, the Irish Sea west of Anglesey and the Isle of Man, the North Channel between the Rhins
// and the Ards, between Kintyre and Rathlin, and south of Islay). The grid's squares reach over
// Ireland's east coast, so they alone would take Belfast for Great Britain.
bool InIreland(double longitude, double latitude)
{
    static const double kRing[][2] = {{-11.0, 51.0}, {-5.95, 51.0}, {-5.95, 52.3}, {-5.5, 52.7}, {-5.5, 54.1},
                                      {-5.3, 54.35}, {-5.3, 55.0},  {-5.95, 55.25}, {-6.0, 55.5}, {-11.0, 55.5}};
    constexpr size_t kCorners = sizeof kRing / sizeof kRing[0];
    bool inside = false;
    for (size_t i = 0, j = kCorners - 1; i < kCorners; j = i++) {
        const double xi = kRing[i][0], yi = kRing[i][1], xj = kRing[j][0], yj = kRing[j][1];
        if ((yi > latitude) != (yj > latitude) && longitude < xi + (latitude - yi) * (xj - xi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

// Whether a point may lie in Great Britain: near enough for the transformation, and not in Ireland.
bool NearGreatBritain(const RawPoint& p)
{
    return p.usable && p.latitude > 49 && p.latitude < 62 && p.longitude > -10 && p.longitude < 3 &&
           !InIreland(p.longitude, p.latitude);
}

// Keeps the time of the point just added to the track's last line. The first time seen starts the
// times of every line (kNoTime for the points before it).
void KeepTime(GpxTrack& track, int64_t time)
{
    if (time == kNoPointTime && track.times.empty())
        return;
    if (track.times.empty()) {
        track.timeBase = time;
        for (const auto& line : track.lines)
            track.times.emplace_back(line.size() - (&line == &track.lines.back() ? 1 : 0), kNoTime);
    }
    const int64_t after = time == kNoPointTime ? int64_t{kNoTime} : time - track.timeBase;
    // A time some 68 years or more from the first is no time of the same walk.
    const bool fits = after > int64_t{INT32_MIN} && after <= int64_t{INT32_MAX};
    track.times.back().push_back(fits ? static_cast<int32_t>(after) : kNoTime);
}

// Turns the gathered points into grid metres and adds them to the track's lines, leaving out points
// outside Great Britain; a point left out breaks its line in two. False when the transformation fails.
bool Flush(GpxParse& parse)
{
    GpxTrack& track = *parse.track;
    std::vector<double> x, y;
    x.reserve(parse.pending.size());
    y.reserve(parse.pending.size());
    for (const RawPoint& p : parse.pending) {
        // Positions far from the country, or in Ireland, are dropped before the transformation.
        const bool near = NearGreatBritain(p);
        x.push_back(near ? p.longitude : 0.0);
        y.push_back(near ? p.latitude : 0.0);
    }
    if (!parse.transform->Transform(x, y))
        return false;
    for (size_t i = 0; i < parse.pending.size(); ++i) {
        const RawPoint& p = parse.pending[i];
        if (p.startsLine)
            parse.lineBroken = true;
        if (!NearGreatBritain(p) || !InGreatBritain(x[i], y[i])) {
            ++track.skipped;
            parse.lineBroken = true;
            continue;
        }
        if (parse.lineBroken || track.lines.empty()) {
            track.lines.emplace_back();
            track.routeLines.push_back(p.inRoute);
            if (!track.times.empty())
                track.times.emplace_back();
            parse.lineBroken = false;
        }
        track.lines.back().push_back({x[i], y[i]});
        ++track.points;
        KeepTime(track, p.time);
    }
    parse.pending.clear();
    return true;
}

constexpr const char* kNoGridReferences = "the positions cannot be turned into National Grid references";

void AddPoint(GpxParse& parse)
{
    parse.pending.push_back(parse.point);
    if (parse.pending.size() >= kBatch && !Flush(parse))
        Refuse(parse, kNoGridReferences);
}

bool Finish(GpxStream& stream, const std::string& name, GpxTrack& track, std::string& error)
{
    GpxParse& parse = stream.Result();
    if (!parse.sawRoot) {
        error = FormatText("The track %s is not read: it is not a GPX file (it has no <gpx> element).", name.c_str());
        return false;
    }
    if (!Flush(parse)) {
        error = FormatText("The track %s is not read: %s.", name.c_str(), kNoGridReferences);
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

// Stopped on the walker's word: the track is left empty and no message is given.
bool Stopped(GpxTrack& track, std::string& error)
{
    track = GpxTrack();
    error.clear();
    return false;
}

// Whether a reading can start: the grid's transformation and the XML reader both made; false with
// error when either is missing.
bool ReadyToRead(const COsgbTransform& transform, const GpxStream& stream, std::string& error)
{
    if (!transform.Valid()) {
        error = transform.Error();
        return false;
    }
    if (!stream.Valid()) {
        error = "The XML reader cannot be started.";
        return false;
    }
    return true;
}

// Feeds bytes to the stream a piece at a time, telling progress the share of total fed.
bool FeedPieces(GpxStream& stream, const char* bytes, size_t size, bool final, size_t before, size_t total,
                const Progress& progress, bool& stopped)
{
    constexpr size_t kPiece = size_t{1} << 20;
    size_t done = 0;
    do {
        const size_t piece = std::min(kPiece, size - done);
        const bool last = final && done + piece == size;
        if (!stream.Feed(bytes + done, piece, last))
            return false;
        done += piece;
        if (!GoOn(progress, total > 0 ? static_cast<double>(before + done) / static_cast<double>(total) : 1.0)) {
            stopped = true;
            return false;
        }
    } while (done < size);
    return true;
}

} // namespace

void KeepWalkedLines(GpxTrack& track)
{
    const auto& route = track.routeLines;
    if (route.size() != track.lines.size() || std::find(route.begin(), route.end(), false) == route.end() ||
        std::find(route.begin(), route.end(), true) == route.end())
        return;
    GpxTrack walked;
    walked.firstDate = track.firstDate;
    walked.skipped = track.skipped;
    walked.timeBase = track.timeBase;
    for (size_t i = 0; i < track.lines.size(); ++i) {
        if (route[i])
            continue;
        walked.points += track.lines[i].size();
        walked.lines.push_back(std::move(track.lines[i]));
        walked.routeLines.push_back(false);
        if (!track.times.empty())
            walked.times.push_back(std::move(track.times[i]));
    }
    track = std::move(walked);
}

bool ParseGpxTrack(const char* bytes, size_t size, const std::string& name, GpxTrack& track, std::string& error,
                   const Progress& progress)
{
    track = GpxTrack();
    if (size > kLargestGpxFile) {
        error = FormatText("The track %s is larger than 100 MB and is not read.", name.c_str());
        return false;
    }
    const COsgbTransform transform;
    GpxStream stream(track, transform);
    if (!ReadyToRead(transform, stream, error))
        return false;
    bool stopped = false;
    if (!FeedPieces(stream, bytes, size, true, 0, size, progress, stopped)) {
        if (stopped)
            return Stopped(track, error);
        error = FormatText("The track %s is not read: %s.", name.c_str(), stream.Failure().c_str());
        track = GpxTrack();
        return false;
    }
    if (!Finish(stream, name, track, error)) {
        track = GpxTrack();
        return false;
    }
    return true;
}

bool ReadGpxTrack(const std::string& path, GpxTrack& track, std::string& error, const Progress& progress)
{
    track = GpxTrack();
    int code = 0;
    const int fd = OpenPlainFileForReading(path, code);
    if (fd < 0) {
        // A folder, a pipe or a device: no code of the open's own.
        if (code == 0 || code == EISDIR)
            error = FormatText("The track %s is not a file.", path.c_str());
        else
            error = FormatText("The track %s cannot be opened: %s.", path.c_str(), std::strerror(code));
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = FormatText("The track %s is not a file.", path.c_str());
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kLargestGpxFile) {
        error = FormatText("The track %s is larger than 100 MB and is not read.", path.c_str());
        return false;
    }
    const COsgbTransform transform;
    GpxStream stream(track, transform);
    if (!ReadyToRead(transform, stream, error))
        return false;
    std::vector<char> buffer(size_t{1} << 20);
    const size_t expected = static_cast<size_t>(st.st_size);
    size_t total = 0;
    bool stopped = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = FormatText("The track %s cannot be read: %s.", path.c_str(), std::strerror(errno));
            track = GpxTrack();
            return false;
        }
        if (total + static_cast<size_t>(n) > kLargestGpxFile) {  // the file grew while being read
            error = FormatText("The track %s is larger than 100 MB and is not read.", path.c_str());
            track = GpxTrack();
            return false;
        }
        if (!FeedPieces(stream, buffer.data(), static_cast<size_t>(n), n == 0, total,
                        std::max(expected, total + static_cast<size_t>(n)),
                        progress, stopped)) {
            if (stopped)
                return Stopped(track, error);
            error = FormatText("The track %s is not read: %s.", path.c_str(), stream.Failure().c_str());
            track = GpxTrack();
            return false;
        }
        total += static_cast<size_t>(n);
        if (n == 0)
            break;
    }
    if (!Finish(stream, path, track, error)) {
        track = GpxTrack();
        return false;
    }
    return true;
}
