// The walker's own climbing log, kept by the program beside the website's log it only reads:
// climbs.csv in the user's data folder, one line per hill "number,date,source" with an ISO date and
// the source "manual" or the file name of the track that found the climb.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The source of a climb ticked by hand.
inline const char* const kManualSource = "manual";

struct OwnClimb {
    int32_t number = 0;  // hill number
    int32_t date = 0;    // yyyymmdd
    std::string source;  // "manual" or a track's file name
};

class OwnLog {
public:
    // $XDG_DATA_HOME/brackwold/climbs.csv (default ~/.local/share/brackwold/climbs.csv).
    static std::string DefaultPath();

    explicit OwnLog(std::string path = DefaultPath()) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Reads the file. A missing file is an empty log. False (with ReadError set) when the file is
    // there but cannot be read; the log is then empty and refuses every change, so that nothing
    // the file holds is overwritten.
    bool Load();
    const std::string& ReadError() const { return readError_; }

    // Line numbers (from 1) of the lines the last Load could not read as a climb; they are left out
    // of the dates and written back as they were.
    const std::vector<int>& DamagedLines() const { return damaged_; }
    // The message that reports them, or empty when there are none.
    std::string DamageReport() const;

    bool Empty() const;
    // The climb's date (yyyymmdd), 0 when the log has none for the hill; the earliest of two lines.
    int32_t DateOf(int32_t number) const;
    std::vector<OwnClimb> Climbs() const;

    // Each change reads the file again (a change made meanwhile by the companion stays), applies
    // itself and writes the whole file in one step, holding the lock file climbs.csv.lock beside it
    // from the reading to the writing, so that two changes at once both stay. False with error set
    // when the file cannot be locked, read or replaced whole; the file is then byte for byte as it was.
    // Marks the hills climbed; keepEarlier keeps a hill's date where the log already has an earlier one.
    bool Mark(const std::vector<OwnClimb>& climbs, bool keepEarlier, std::string& error);
    bool Unmark(int32_t number, std::string& error);

private:
    struct Line {
        std::string text;      // the line as read, for a line that is not a climb
        OwnClimb climb;
        bool isClimb = false;
    };
    // Locks the file, reads it again, lets apply change lines_ and writes the whole file.
    bool Change(const std::function<void()>& apply, std::string& error);
    // Puts one climb on the hill's first line (or a new one), dropping its later lines.
    void Place(const OwnClimb& climb, bool keepEarlier);
    bool Save(std::string& error) const;

    std::string path_;
    std::vector<Line> lines_;
    std::vector<int> damaged_;
    std::string readError_;
    bool readable_ = true;
};

// "YYYY-MM-DD" of a real calendar date into yyyymmdd; false for anything else.
bool ParseIsoDate(const std::string& text, int32_t& date);
// Whether yyyymmdd is a real calendar date.
bool IsCalendarDate(int32_t date);
// Today's local date as yyyymmdd.
int32_t TodayDate();

// The dates the program shows: the website's log (absent when none was found) together with the
// own log, the earlier climb winning where both have one. Absent only when there is no website log
// and the own log is empty, so that without ticks everything stays as the website's log left it.
std::unique_ptr<std::vector<int32_t>> MergeClimbedDates(const std::vector<int32_t>* websiteDates,
                                                        const OwnLog& own);
