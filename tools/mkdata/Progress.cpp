// Drawn with a carriage return on standard error, only when that is a terminal.
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

// Whether standard error is a terminal is checked once here, and the empty bar is drawn straight
// away.
CProgress::CProgress(int squares, int tiles)
    : squares_(squares), tiles_(tiles), terminal_(::isatty(2) != 0), start_(std::chrono::steady_clock::now())
{
    Draw(true);
}

double CProgress::Seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void CProgress::Done(int squares, int tiles)
{
    // Updating the counts and drawing under one lock keeps lines from several threads from mixing,
    // and keeps lastDraw_ consistent.
    std::lock_guard<std::mutex> lock(mutex_);
    squaresDone_ += squares;
    tilesDone_ += tiles;
    Draw(false);
}

void CProgress::Finish()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Draw(true);
    // The newline is written only when a bar was actually drawn, so output that is not a terminal
    // gets nothing.
    if (terminal_ && drawn_)
        std::fputc('\n', stderr);
}

void CProgress::Draw(bool force)
{
    if (!terminal_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Unforced draws are skipped within 100 ms of the last one. The first and last draws are
    // forced.
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    // By the tiles; by the squares when only the levels are drawn.
    const double fraction = tiles_ > 0     ? static_cast<double>(tilesDone_) / tiles_
                            : squares_ > 0 ? static_cast<double>(squaresDone_) / squares_
                                           : 1.0;
    const int width = 30;
    // For example, a fraction of 0.5 gives 15 '#' and 15 '.'.
    const int filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '.');
    char left[32] = "--:--";
    const double elapsed = Seconds();
    if (tilesDone_ > 0 && tilesDone_ < tiles_) {
        // The time left is estimated as the total minus the elapsed time. For example, 60 s at 25%
        // gives 240 - 60 = 180 s, shown as "3:00".
        const int secs = static_cast<int>(elapsed / fraction - elapsed + 0.5);
        std::snprintf(left, sizeof left, "%d:%02d", secs / 60, secs % 60);
    } else if (tilesDone_ >= tiles_) {
        std::snprintf(left, sizeof left, "0:00");
    }
    std::fprintf(stderr, "\r[%s] %d/%d squares, %d/%d tiles, %s left ", bar.c_str(), squaresDone_, squares_,
                 tilesDone_, tiles_, left);
    std::fflush(stderr);
    drawn_ = true;
}
