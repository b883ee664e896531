// The time a recorded walk spent moving, from the times of its points: the stretches in which the
// walker went kMovingStep metres or more (beyond the wander of a receiver at rest) at
// kMovingSpeed or faster, each stretch taking no longer than kLongestMovingStretch (a longer gap
// in the recording is a rest, or a recorder that was paused). Rests, and the time at a standstill
// before a stretch, are left out.
#pragma once
#include <cstdint>

#include "log/GpxTrack.h"

constexpr double kMovingStep = 10.0;              // metres
constexpr double kMovingSpeed = 0.5 / 3.6;        // metres a second: 0.5 km/h
constexpr int32_t kLongestMovingStretch = 300;    // seconds

// The moving time in whole seconds; -1 when no line of the track has two points with times.
int64_t MovingSeconds(const GpxTrack& track);
