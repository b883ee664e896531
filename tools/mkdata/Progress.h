// A one-line progress bar on the terminal: squares and tiles done and the time left.
#pragma once
#include <chrono>
#include <mutex>
#include <string>

class CProgress {
public:
    CProgress(int squares, int tiles);
    void Done(int squares, int tiles); // adds to the counts and redraws (at most 10 times a second)
    void Finish();                     // ends the bar's line
    double Seconds() const;

private:
    void Draw(bool force);
    std::mutex mutex_;
    const int squares_, tiles_;
    int squaresDone_ = 0, tilesDone_ = 0;
    const bool terminal_;
    std::chrono::steady_clock::time_point start_, lastDraw_;
    bool drawn_ = false;
};
