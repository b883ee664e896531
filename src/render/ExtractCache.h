// The live map's cache of the squares' OpenStreetMap extracts, bounded in bytes. An extract the
// cache drops may still be in a drawing's hands: until that drawing lets go it takes its memory
// all the same, so it counts against the bound, and the cache keeps that much less.
#pragma once
#include <cstddef>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

    explicit CExtractCache(size_t limit) : limit_(limit) {}

    // The most memory the extracts may take, those kept and those dropped but still held; those
    // used least recently are dropped first.
    void SetLimit(size_t bytes);
    size_t Limit() const;

    // The square's extract with at least these kinds (one read with every kind serves every
    // scale): from the cache, or read with read by the first caller while the others wait.
    // Safe to call from several threads at once.
    LoadedSquare Get(const std::string& letters, OsmKindSet kinds, const Reader& read);
    // Whether the cache holds (or is reading) the square with at least these kinds.
    bool Has(const std::string& letters, OsmKindSet kinds);
    // The memory the extracts take now: those kept and those dropped but still held.
    size_t BytesInUse();

private:
    using Key = std::pair<std::string, OsmKindSet>;
    struct Entry {
        std::shared_future<LoadedSquare> loaded;
        size_t bytes = 0;
        std::list<Key>::iterator use;
        unsigned long serial = 0; // tells a read's own entry from one made after it was dropped
    };
    // A dropped extract and its size, counted while someone still holds it.
    struct Dropped {
        std::weak_ptr<const OsmSquare> square;
        size_t bytes = 0;
    };

    std::map<Key, Entry>::iterator Find(const std::string& letters, OsmKindSet kinds);
    // The bytes of the dropped extracts still held (forgetting those let go).
    size_t HeldBytes();
    // Counts a dropped extract while it is held.
    void NoteDropped(const LoadedSquare& loaded, size_t bytes);
    // Drops the least recently used extracts while the memory in use passes the limit, never keep.
    void Trim(const Key& keep);

    mutable std::mutex mutex_;
    std::map<Key, Entry> cache_;
    std::list<Key> recent_; // most recently used first
    std::vector<Dropped> dropped_;
    size_t cachedBytes_ = 0;
    size_t limit_;
    unsigned long reads_ = 0;
};
