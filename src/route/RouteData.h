// The walking data of a data folder: the extract's squares (Detail/osm/<LL>.osmx) and the height
// model (Detail/heights), read square by square as routes need them and kept for the next route.
// A folder without them plans straight lines only and says why.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "render/HeightModel.h"
#include "route/RouteSearch.h"
#include "route/WalkNetwork.h"

// Where the data folder keeps the network and the heights.
constexpr const char* kRouteOsmFolder = "Detail/osm";
constexpr const char* kRouteHeightsFolder = "Detail/heights";
// The most squares a network's box may touch, and the longest side of the box in metres.
constexpr size_t kLargestNetworkSquares = 4;
constexpr double kLargestNetworkSide = 80000.0;

// The height model's ground at any point (bilinear between the 50 m samples), read in 10 km blocks
// kept for later. Safe to call from several threads.
class GroundHeights {
public:
    bool Open(const std::string& folder, std::string& error);
    bool IsOpen() const { return open_; }
    // Metres, or NaN where the model has no height.
    double At(double easting, double northing) const;
    HeightAt Function() const;

private:
    double Sample(int column, int row) const;
    std::shared_ptr<HeightWindow> Block(int blockColumn, int blockRow) const;
    CHeightModel model_;
    bool open_ = false;
    mutable std::mutex mutex_;
    mutable std::map<int64_t, std::shared_ptr<HeightWindow>> blocks_;
};

// The walkable lines of one square's file.
bool ReadWalkWays(const std::string& path, std::vector<WalkWay>& ways, std::string& error);

class RouteData {
public:
    // Opens the folder's network and heights; either may be missing (HasNetwork, Why).
    void Open(const std::string& dataFolder);
    bool HasNetwork() const { return why_.empty(); }
    // Why routes are straight lines only: "the data folder has no path network (...)"; empty when
    // the network is there.
    const std::string& Why() const { return why_; }
    const GroundHeights& Heights() const { return heights_; }

    // The leg from a to b: straight when asked or without a network, else the quickest way.
    RouteLeg Leg(GridMetres a, GridMetres b, bool straight);

    // The network holding the ground within reach of the line from a to b (reading the squares'
    // files it needs once, and building over the box around the two points, or over the box of the
    // last network too while the two together stay small); null, with error, when the squares
    // cannot be read or the points are too far apart.
    const WalkNetwork* NetworkFor(GridMetres a, GridMetres b, std::string& error);

    // The squares the last network's box touches.
    const std::set<std::string>& NetworkSquares() const { return networkSquares_; }
    const WalkNetwork& Network() const { return network_; }

private:
    std::string osmFolder_;
    std::string why_ = "no data folder";
    GroundHeights heights_;
    std::map<std::string, std::vector<WalkWay>> ways_;  // by square
    std::set<std::string> networkSquares_;
    double boxMinE_ = 0, boxMinN_ = 0, boxMaxE_ = -1, boxMaxN_ = -1;  // the network's box
    WalkNetwork network_;
};
