// The live map's cache of the squares' OpenStreetMap extracts, bounded in bytes. The extracts
// handed out are counted while they are held: one the cache has dropped takes its memory all the
// same until its holder lets go, so it counts against the bound, and the cache keeps that much
// less. A new read waits while the extracts held by other callers and the reads under way leave
// no room for it under the bound, so that two drawings do not each hold a large square at once.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "OsmExtract.h"

// A square's extract as read: none (no file, or a damaged one with its message).
struct LoadedSquare {
    std::shared_ptr<const OsmSquare> square;
    std::string error;
};

// What a square's extract takes in memory, the allocator's cost of each block included.
size_t SquareBytes(const OsmSquare& s);

class CExtractCache {
public:
    using Reader = std::function<LoadedSquare(const std::string& letters, OsmKindSet kinds)>;
    // What reading a square will take, before it is read (0 when not known).
    using Estimate = std::function<size_t(const std::string& letters, OsmKindSet kinds)>;

    explicit CExtractCache(size_t limit);
    ~CExtractCache();
    CExtractCache(const CExtractCache&) = delete;
    CExtractCache& operator=(const CExtractCache&) = delete;

    // The most memory the extracts may take, those kept and those dropped but still held; those
    // used least recently are dropped first.
    void SetLimit(size_t bytes);
    size_t Limit() const;

    // The square's extract with at least these kinds (one read with every kind serves every
    // scale): from the cache, or read with read by the first caller while the others wait. A
    // read waits first, while the caller holds no extract, for room under the bound: the size
    // from an earlier read of the square, else estimate's. Safe to call from several threads at
    // once; the extracts handed out may outlive the cache.
    LoadedSquare Get(const std::string& letters, OsmKindSet kinds, const Reader& read, const Estimate& estimate = {});
    // Whether the cache holds (or is reading) the square with at least these kinds.
    bool Has(const std::string& letters, OsmKindSet kinds);
    // The memory the extracts take now: those kept and those dropped but still held.
    size_t BytesInUse();

    struct State;

private:
    std::shared_ptr<State> state_;
};
