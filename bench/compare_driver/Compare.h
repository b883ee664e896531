// Shared pieces of the side-by-side driver: options, the rows of the result table, timing,
// medians and running other programs.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct CompareOptions {
    bool quick = false;
    std::string source;   // the repository (data/hills.csv, data/places.csv)
    std::string work;     // a scratch folder for every input and output
    std::string tiles;    // a data folder whose 10kSquaresOutput holds real tiles; empty: generate
    std::string mkdata;   // the map-data builder program; empty when it does not exist yet
    std::string mkdataCache;   // a data folder kept between comparisons, built once with NN
    int runs = 15;        // alternating runs per pair
};

// One line of the table. Times in milliseconds; a negative time was not measured.
struct CompareRow {
    std::string task;
    std::string peer;
    double ours = -1;
    double peerTime = -1;
    double floor = -1;
    double oursCpu = -1;  // processor time of our runs (median; with the programs they run), steadier than wall time on a busy machine
    int runs = 0;
    std::string note;     // why it did not run, or a figure worth adding
    double Ratio() const { return ours > 0 && peerTime > 0 ? peerTime / ours : -1; }
};

using CompareClock = std::chrono::steady_clock;

inline double MillisecondsSince(CompareClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(CompareClock::now() - start).count();
}

double Median(std::vector<double> values);

// Processor time used by this process so far, in milliseconds (user and system).
double CpuMilliseconds();

// Times one run of ours: wall time into wall, processor time into cpu.
template <typename F>
void TimeRun(std::vector<double>& wall, std::vector<double>& cpu, F&& run)
{
    const double cpuStart = CpuMilliseconds();
    const auto start = CompareClock::now();
    run();
    wall.push_back(MillisecondsSince(start));
    cpu.push_back(CpuMilliseconds() - cpuStart);
}

// Runs a program (argv[0] looked up in PATH), its output going to outPath (standard output and
// standard error both), and returns its exit status, or -1 when it could not be started.
// cpuMs, when given, receives the processor time of the program and of every program it waited for.
int RunProgram(const std::vector<std::string>& argv, const std::string& outPath = "/dev/null",
               double* cpuMs = nullptr);

// Whether a program of that name is found in PATH.
bool HaveProgram(const std::string& name);

// Whole-file helpers; both throw std::runtime_error on failure.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
void MakeFolders(const std::string& path);

// A program kept running for the whole comparison, spoken to line by line over pipes.
class CoProcess {
public:
    explicit CoProcess(const std::vector<std::string>& argv);
    ~CoProcess();
    CoProcess(const CoProcess&) = delete;
    CoProcess& operator=(const CoProcess&) = delete;
    bool Running() const { return pid_ > 0; }
    // Sends a line and returns the line it answers (without its line end); empty on failure.
    std::string Ask(const std::string& line);

private:
    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// The pairs. Each measures ours, its peer and the floor in the same loop, alternating.
std::vector<CompareRow> CompareCompose(const CompareOptions& options);
std::vector<CompareRow> CompareHover(const CompareOptions& options);
std::vector<CompareRow> CompareFind(const CompareOptions& options);
std::vector<CompareRow> CompareLog(const CompareOptions& options);
std::vector<CompareRow> CompareMkdata(const CompareOptions& options);
std::vector<CompareRow> CompareSuggest(const CompareOptions& options);
std::vector<CompareRow> CompareMapnik(const CompareOptions& options);
