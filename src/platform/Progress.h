// How a long piece of work tells how far it has gone and learns that it should stop: it calls the
// progress with the share done so far (0 to 1) now and then, and stops soon after an answer of false.
#pragma once
#include <functional>

using Progress = std::function<bool(double done)>;

// Asks progress (when there is one) to take done; false when the work should stop.
inline bool GoOn(const Progress& progress, double done)
{
    return !progress || progress(done);
}

// A share of a larger piece of work: [from, from + share) of the whole.
inline Progress PartOf(const Progress& progress, double from, double share)
{
    if (!progress)
        return {};
    return [progress, from, share](double done) { return progress(from + share * done); };
}
