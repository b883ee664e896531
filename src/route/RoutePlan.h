// A route being planned: the walker's points in order and the leg between each two, with the
// window's edits (add, move, remove, remove the last, undo). Each edit routes again only the legs
// it changes. The window draws Line() and shows SummariseLine(Line(), ...); it never routes itself.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "route/RouteGpx.h"
#include "route/RouteSearch.h"

// Finds the leg between two points: straight when asked (RouteData::Leg in the program).
using LegFinder = std::function<RouteLeg(GridMetres from, GridMetres to, bool straight)>;

class RoutePlan {
public:
    explicit RoutePlan(LegFinder finder) : finder_(std::move(finder)) {}

    // Adds a point at the end; straight: the leg to it is a straight line ("straight line" or Shift).
    void Add(GridMetres point, bool straight);
    // Moves point i (its legs are found again, each keeping its straightness).
    void Move(size_t i, GridMetres point);
    // Removes point i; its neighbours are joined by a new leg.
    void Remove(size_t i);
    void RemoveLast();
    void Clear();
    // Takes back the last edit; false when there is none.
    bool Undo();
    // Replaces the plan by a route read from a file (undoable).
    void Load(const RouteFile& file);

    const std::vector<GridMetres>& Points() const { return state_.points; }
    // legs[i] joins point i to point i + 1.
    const std::vector<RouteLeg>& Legs() const { return state_.legs; }
    // The whole line followed, every leg in turn.
    std::vector<GridMetres> Line() const;
    bool Empty() const { return state_.points.empty(); }

private:
    struct State {
        std::vector<GridMetres> points;
        std::vector<bool> straight;  // straight[i]: the leg to point i is straight
        std::vector<RouteLeg> legs;
    };
    void Remember() { undo_.push_back(state_); }
    RouteLeg LegTo(size_t i) const;

    LegFinder finder_;
    State state_;
    std::vector<State> undo_;
};
