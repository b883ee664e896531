// The map the program draws itself, at any scale and size, from the data folder's detail
// (render/DetailFolder.h): the shorelines, the heights and the OpenStreetMap extract square by
// square. A view is split at the edges of the 100 km squares and each part drawn with its own
// square's extract, which reaches past the square's edge, so that the parts meet without a seam.
#pragma once
#include <QImage>
#include <cstddef>
#include <memory>
#include <string>

#include "render/RenderView.h"

class CLiveMap {
public:
    CLiveMap();
    ~CLiveMap();
    CLiveMap(const CLiveMap&) = delete;
    CLiveMap& operator=(const CLiveMap&) = delete;

    // Reads the shorelines and opens the heights of the data folder's detail. False, with a
    // message a walker understands, for a folder without detail (made by an older builder) or a
    // damaged one (the map open before, if any, stays open then). A draw running meanwhile
    // finishes with the map it began with.
    bool Open(const std::string& dataFolder, std::string& error);

    // Draws the view into a picture of its size (RGB32). Each square's extract is read on first
    // use and kept. A square whose extract is damaged is drawn without the OpenStreetMap layers;
    // its message comes once, with false, the picture drawn all the same. False with a message
    // and a picture of sea when no map is open. Safe to call from several threads at once.
    bool Draw(const RenderView& view, QImage& image, std::string& error);

    // The most memory the extracts may take (256 MB unless changed), those kept and those
    // dropped but still being drawn with; those used least recently are dropped first.
    void SetCacheLimit(size_t bytes);
    // The most memory the decoded heights kept may take (the height model's own bound unless
    // changed); kept for a map opened later too.
    void SetHeightsCacheLimit(size_t bytes);

    // The most parts of one view drawn at once, on as many threads (0, the default: one a core,
    // up to four); fine views only, the coarser ones are drawn a part at a time. A caller that
    // draws several views at once asks for fewer, so that the drawings, each holding its square's
    // extract and its pictures, do not outnumber the cores.
    void SetPartsAtOnce(unsigned parts);

    // The message Open gives for a folder without detail.
    static const char* const kNoDetailMessage;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};
