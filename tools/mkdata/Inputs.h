// The hills and places the builder needs (summits for the islets and the relief map, both for the
// land check), read from the project's extracts (data/hills.csv, data/places.csv).
#pragma once
#include <string>
#include <vector>

// Splits one CSV record (quoted fields, doubled quotes inside quotes) into fields.
std::vector<std::string> SplitCsvLine(const std::string& line);

struct HillInput {
    int number = 0;
    std::string name;
    int metres = 0;
    std::string gridRef6;
    double east = 0, north = 0; // exact summit, National Grid metres
    bool hasCol = false;
    double colEast = 0, colNorth = 0, colHeight = 0;
};

struct PlaceInput {
    std::string name;
    double east = 0, north = 0;
};

// Parses a grid reference of any even number of digits after two square letters, blanks
// allowed ("NN166712", "NN 5609 2772"), into full National Grid metres (the south-west corner
// of the referenced cell). False for anything else ("Sea", empty, unknown letters).
bool ParseGridRefMetres(const std::string& text, double& east, double& north);

// Reads the extracts; the column names of the header line choose the fields, so extra columns
// are harmless. False (with error) when a file or a needed column is missing.
bool LoadHills(const std::string& path, std::vector<HillInput>& hills, std::string& error);
bool LoadPlaces(const std::string& path, std::vector<PlaceInput>& places, std::string& error);
