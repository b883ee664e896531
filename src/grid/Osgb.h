// WGS84 longitude/latitude to and from Ordnance Survey National Grid metres, with one fixed Helmert
// transformation for the whole country (so every point moves the same way, Shetland included).
// The map-data builder draws with it and the hill export computes its waypoints with it.
#pragma once
#include <string>
#include <vector>

class COsgbTransform {
public:
    COsgbTransform();
    ~COsgbTransform();
    COsgbTransform(const COsgbTransform&) = delete;
    COsgbTransform& operator=(const COsgbTransform&) = delete;

    bool Valid() const { return pj_ != nullptr; }
    const std::string& Error() const { return error_; }
    // In place: x holds longitudes and y latitudes in degrees on entry, eastings and northings
    // in metres on return. False when PROJ fails.
    bool Transform(std::vector<double>& x, std::vector<double>& y) const;
    // The other way, in place: eastings and northings in metres on entry, longitudes and latitudes
    // in degrees on return. False when PROJ fails.
    bool Inverse(std::vector<double>& x, std::vector<double>& y) const;

private:
    bool Run(int direction, std::vector<double>& x, std::vector<double>& y) const;

    void* ctx_ = nullptr;
    void* pj_ = nullptr;
    std::string error_;
};
