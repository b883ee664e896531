// The planned route's edits.
#include "route/RoutePlan.h"

RouteLeg RoutePlan::LegTo(size_t i) const
{
    // i must be at least 1. The leg from point i − 1 is found with point i's own straightness.
    return finder_(state_.points[i - 1], state_.points[i], state_.straight[i]);
}

void RoutePlan::Add(GridMetres point, bool straight)
{
    Remember();
    state_.points.push_back(point);
    state_.straight.push_back(straight);
    // The first point has no leg, which keeps legs one fewer than points.
    if (state_.points.size() >= 2)
        state_.legs.push_back(LegTo(state_.points.size() - 1));
}

void RoutePlan::Move(size_t i, GridMetres point)
{
    // An index out of range is ignored before Remember, so it leaves no undo entry.
    if (i >= state_.points.size())
        return;
    Remember();
    state_.points[i] = point;
    if (i > 0)
        state_.legs[i - 1] = LegTo(i);
    if (i + 1 < state_.points.size())
        state_.legs[i] = LegTo(i + 1);
}

void RoutePlan::Remove(size_t i)
{
    if (i >= state_.points.size())
        return;
    Remember();
    state_.points.erase(state_.points.begin() + static_cast<std::ptrdiff_t>(i));
    state_.straight.erase(state_.straight.begin() + static_cast<std::ptrdiff_t>(i));
    // A single point had no legs, so there is nothing to join.
    if (state_.legs.empty())
        return;
    // The legs to and from the point go; the point after it is reached from the one before.
    const size_t first = i == 0 ? 0 : i - 1;
    state_.legs.erase(state_.legs.begin() + static_cast<std::ptrdiff_t>(first));
    if (i > 0 && i < state_.points.size()) {
        state_.legs[i - 1] = LegTo(i);
    }
}

void RoutePlan::RemoveLast()
{
    if (!state_.points.empty())
        Remove(state_.points.size() - 1);
}

void RoutePlan::Clear()
{
    if (state_.points.empty())
        return;
    Remember();
    state_ = State{};
}

bool RoutePlan::Undo()
{
    if (undo_.empty())
        return false;
    // Undo only restores the state saved before the last edit; the undone state is not kept, so it
    // cannot be redone.
    state_ = std::move(undo_.back());
    undo_.pop_back();
    return true;
}

void RoutePlan::Load(const RouteFile& file)
{
    Remember();
    state_ = State{};
    state_.points = file.planned;
    // Loaded points count as not straight, so a later move routes their legs along paths. A leg
    // counts as following paths only if it has more than two points.
    state_.straight.assign(file.planned.size(), false);
    for (const auto& line : file.legs) {
        RouteLeg leg;
        leg.points = line;
        leg.followsPaths = line.size() > 2;
        state_.legs.push_back(leg);
    }
}

std::vector<GridMetres> RoutePlan::Line() const
{
    std::vector<GridMetres> line;
    if (state_.points.size() == 1)
        line.push_back(state_.points[0]);
    for (const RouteLeg& leg : state_.legs)
        for (size_t k = line.empty() ? 0 : 1; k < leg.points.size(); ++k)
            line.push_back(leg.points[k]);
    return line;
}
