// A map view over real folders for the map tests: a data folder for tiles, a private temporary
// folder named by TEMP, a recording shell, and a helper that reads the written map bitmap back.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "FakeShell.h"
#include "MapFixtures.h"
#include "TempDir.h"
#include "map/MapView.h"

class MapViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TEMP");
        hadTemp_ = old != nullptr;
        if (hadTemp_)
            oldTemp_ = old;
        std::filesystem::create_directories(dir / "data/10kSquaresOutput");
        std::filesystem::create_directories(dir / "temp");
        ::setenv("TEMP", (dir / "temp").c_str(), 1);
        view.SetFolders(dir / "data/", dir / "temp");
    }
    void TearDown() override
    {
        if (hadTemp_)
            ::setenv("TEMP", oldTemp_.c_str(), 1);
        else
            ::unsetenv("TEMP");
    }

    // Gives the view a map of width x height, its bitmap filled with `previous`.
    void SetMapSize(int width, int height, uint32_t previous = 0x00112233)
    {
        view.MapWidth = width;
        view.MapHeight = height;
        ASSERT_TRUE(view.mapBitmap.CreateBlank(width, height, previous));
    }

    std::string TilePath(const std::string& letters, int east, int north)
    {
        char name[64];
        std::snprintf(name, sizeof name, "%s_%03d_%03d.tif", letters.c_str(), east * 100, north * 100);
        return dir / ("data/10kSquaresOutput/" + std::string(name));
    }

    // The colour of picture pixel (x, y) in the written map bitmap (32 bits, bottom-up).
    static uint32_t MapPixel(const std::string& bmp, int x, int y)
    {
        const size_t at = fixtures::StoredRow(bmp, int(fixtures::Get32(bmp, 22)) - 1 - y) + 4 * size_t(x);
        return uint8_t(bmp[at + 2]) | (uint32_t(uint8_t(bmp[at + 1])) << 8) | (uint32_t(uint8_t(bmp[at])) << 16);
    }

    std::string CellText(int row, int column) const
    {
        const TileCell& c = view.TileLayout.at(size_t(row * view.tilesAcross + column));
        return std::string(c.letters) + " " + std::to_string(c.eastDigit) + " " + std::to_string(c.northDigit);
    }

    TempDir dir;
    FakeShell shell;
    MapView view{shell};

private:
    bool hadTemp_ = false;
    std::string oldTemp_;
};
