// Log import: LoadClimbingLog of a 20,000-record file, against Python's csv module reading the
// same file into a dict (timed inside Python, so its start-up is not counted against it).
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Compare.h"
#include "FakeShell.h"
#include "data/HillTable.h"
#include "log/ClimbingLog.h"
#include "map/MapView.h"

namespace {

// A log as the hill database's site writes it: a header, then one record per ascent, the date
// last and marked with "#"; one record in forty carries a note that runs over two lines.
std::string LogWithRecords(int count)
{
    // The header gives five columns, but each record line ends with a comma and so has six fields.
    // The Python reader's row[-2] is therefore the date field with its "#", and row[0] is the hill
    // number.
    std::string text = "Number,Name,Grid ref,Notes,Date climbed\r\n";
    int hill = 0;
    char line[512];
    for (int i = 0; i < count; ++i) {
        // An entry whose number is 0 sends the walk back to the start of g_Hills. A run of 20,000
        // records therefore goes round the table again and again, repeating hill numbers.
        if (g_Hills[hill].number == 0)
            hill = 0;
        const HillRecord& h = g_Hills[hill++];
        // For example, i = 40 gives year 1990 + 5 = 1995, month 1 + 4 = 5 and day 1 + 12 = 13, so
        // the date is 1995-05-13.
        const int year = 1990 + i % 35, month = 1 + i % 12, day = 1 + i % 28;
        // The two-line note falls on i = 7, 47, 87 and so on, which is 500 of the 20,000 records.
        // Its quoted field holds a CRLF, so each reader must handle a field that runs over two
        // lines. Every other record gets an empty quoted field.
        const char* note = i % 40 == 7 ? "\"Cloud on top\r\nclear below\"" : "\"\"";
        std::snprintf(line, sizeof line, "%d,\"%s\",%s,%s,%04d-%02d-%02d#,\r\n", h.number, h.name,
                      h.gridRef6, note, year, month, day);
        text += line;
    }
    return text;
}

// For each line read from stdin, the script reads the whole file again inside its own timer and
// prints the seconds taken and the size of the dict. Because the dict is keyed by hill number, a
// repeated hill overwrites its earlier date, so the size counts distinct hills, not records.
const char* kPythonReader = R"(
import csv, sys, time
path = sys.argv[1]
for _ in sys.stdin:
    start = time.perf_counter()
    dates = {}
    with open(path, newline='') as f:
        reader = csv.reader(f)
        next(reader, None)
        for row in reader:
            if row and row[0][:1].isdigit():
                dates[int(row[0])] = row[-2]
    took = time.perf_counter() - start
    print('%.9f %d' % (took, len(dates)), flush=True)
)";

} // namespace

std::vector<CompareRow> CompareLog(const CompareOptions& options)
{
    const std::string profile = options.work + "/log";
    const std::string downloads = profile + "/Downloads";
    MakeFolders(downloads);
    const std::string path = downloads + "/mylogs.csv";
    // The file is written, and USERPROFILE is set, before the first LoadClimbingLog call below.
    // That call must then report exactly 20,000 records, or the comparison stops.
    WriteWholeFile(path, LogWithRecords(20000));
    ::setenv("USERPROFILE", profile.c_str(), 1);

    // Python is started before our warm-up load, so its start-up overlaps that load and is never
    // timed. It then waits on stdin for each "go".
    CoProcess python({"python3", "-c", kPythonReader, path});
    ClimbingLogSummary read;
    // This first load is a warm-up and a check. A failed load gives -1, and any count but 20,000
    // throws.
    const int records = LoadClimbingLog(&read) ? read.records : -1;
    if (records != 20000)
        throw std::runtime_error("LoadClimbingLog read " + std::to_string(records) + " records, not 20000");
    int pythonHills = 0;
    {
        // The first "go" warms the Python side and is not timed. The "%*f" skips its seconds and
        // keeps only the dict size, which goes into the note.
        const std::string answer = python.Ask("go");
        if (answer.empty() || std::sscanf(answer.c_str(), "%*f %d", &pythonHills) != 1)
            throw std::runtime_error("python3 csv reader gave no answer");
    }

    std::vector<double> oursTimes, oursCpu, peerTimes, floorTimes;
    for (int run = 0; run < options.runs; ++run) {
        auto timeOurs = [&] {
            TimeRun(oursTimes, oursCpu, [&] { LoadClimbingLog(); });
        };
        auto timePeer = [&] {
            double seconds = -1;
            // If the answer does not parse, seconds stays at -1, and -1000 ms is pushed as that
            // run's time.
            std::sscanf(python.Ask("go").c_str(), "%lf", &seconds);
            peerTimes.push_back(seconds * 1000);
        };
        // The order of the two sides swaps on every run, so neither side always runs right after
        // the other.
        if (run % 2 == 0) {
            timeOurs();
            timePeer();
        } else {
            timePeer();
            timeOurs();
        }
        // The floor is the time to read the file's bytes and nothing more, as a lower bound for
        // either parser.
        const auto start = CompareClock::now();
        const std::string bytes = ReadWholeFile(path);
        floorTimes.push_back(MillisecondsSince(start));
    }

    CompareRow row;
    row.task = "log 20,000 records";
    row.peer = "Python csv into dict";
    row.ours = Median(oursTimes);
    row.peerTime = Median(peerTimes);
    row.floor = Median(floorTimes);
    row.oursCpu = Median(oursCpu);
    row.runs = options.runs;
    row.note = std::to_string(records) + " records; " + std::to_string(pythonHills) +
               " distinct hills in Python's dict; floor: reading the file's bytes";
    return {row};
}
