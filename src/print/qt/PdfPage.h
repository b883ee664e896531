// The printed page drawn with Qt: the map's picture from an injected drawing of the lattice, the
// grid, its numbers and letters, hills, places and the walk drawn for paper, the title, scale bar,
// grid north, key, corners, date and attributions; written as a one-page PDF in one step.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/GridMetres.h"
#include "print/PageLayout.h"
#include "render/RenderView.h"

// Draws a view of the lattice into a picture of the view's size; false with a message. Called
// from several threads at once, each with a band of the page's view.
using MapDrawing = std::function<bool(const RenderView& view, QImage& image, std::string& error)>;

struct PageContent {
    std::string title;
    std::string date;  // as printed, for example "17 December 2026"
    int hills = -2;    // kNoHills, kAllHills or a list
    bool places = true;
    const std::vector<int32_t>* climbedDates = nullptr;
    std::vector<std::vector<GridMetres>> track;
    // A planned route: the line followed and the walker's points along it.
    std::vector<GridMetres> route;
    std::vector<GridMetres> routePoints;
};

// Where a hill's marker and each label stood on the last page painted, in millimetres.
struct PagePlacement {
    struct Mark {
        int hill = 0;
        double xMm = 0, yMm = 0;
    };
    std::vector<Mark> markers;
    std::vector<std::string> labels;
    std::vector<std::string> keyEntries;
};

// Today's date as the page prints it, for example "17 December 2026".
std::string PageDate();

// Draws the map's picture for the layout, in bands drawn side by side.
bool DrawPageMap(const PageLayout& layout, const MapDrawing& drawing, QImage& map, std::string& error);

// Paints the page on a device of dotsPerMm dots a millimetre whose top-left is the page's.
PagePlacement PaintPage(QPainter& painter, double dotsPerMm, const PageLayout& layout, const QImage& map,
                        const PageContent& content);

// The page as the bytes of a one-page PDF of the paper's size.
QByteArray PagePdf(const PageLayout& layout, const QImage& map, const PageContent& content);

// Draws and writes the page to path. An existing file is replaced only when replace is true. The
// file is written whole or not at all: false with a message for the walker otherwise.
bool WritePagePdf(const std::string& path, bool replace, const PageLayout& layout, const PageContent& content,
                  const MapDrawing& drawing, std::string& error);
