// The extracts' cache: least recently used first out, the extracts dropped but still held by a
// drawing counted against the bound until they are let go.
#include "render/ExtractCache.h"

#include <algorithm>

size_t SquareBytes(const OsmSquare& s)
{
    // Each block also costs the allocator its header and rounding, some 16 bytes: a square holds
    // hundreds of thousands of small blocks.
    constexpr size_t kBlockCost = 16;
    size_t bytes = sizeof(OsmSquare) + s.features.capacity() * sizeof(OsmFeature) + kBlockCost;
    for (const OsmFeature& f : s.features) {
        bytes += f.parts.capacity() * sizeof(std::vector<OsmPoint>) + kBlockCost;
        for (const auto& part : f.parts)
            bytes += part.capacity() * sizeof(OsmPoint) + kBlockCost;
    }
    return bytes;
}

void CExtractCache::SetLimit(size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    limit_ = bytes;
    Trim(Key());
}

size_t CExtractCache::Limit() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
}

std::map<CExtractCache::Key, CExtractCache::Entry>::iterator CExtractCache::Find(const std::string& letters,
                                                                                   OsmKindSet kinds)
{
    for (auto it = cache_.lower_bound(Key(letters, 0)); it != cache_.end() && it->first.first == letters; ++it) {
        if ((it->first.second & kinds) == kinds)
            return it;
    }
    return cache_.end();
}

bool CExtractCache::Has(const std::string& letters, OsmKindSet kinds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return Find(letters, kinds) != cache_.end();
}

LoadedSquare CExtractCache::Get(const std::string& letters, OsmKindSet kinds, const Reader& read)
{
    std::promise<LoadedSquare> promise;
    std::shared_future<LoadedSquare> loaded;
    const Key key(letters, kinds);
    unsigned long serial = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = Find(letters, kinds);
        if (it != cache_.end()) {
            recent_.splice(recent_.begin(), recent_, it->second.use);
            loaded = it->second.loaded;
        } else {
            loaded = promise.get_future().share();
            recent_.push_front(key);
            serial = ++reads_;
            cache_[key] = Entry{loaded, 0, recent_.begin(), serial};
        }
    }
    if (serial == 0)
        return loaded.get(); // another caller's read, waited for outside the lock
    LoadedSquare got = read(letters, kinds);
    const size_t bytes = got.square ? SquareBytes(*got.square) : 0;
    promise.set_value(got);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second.serial == serial) {
        it->second.bytes = bytes;
        cachedBytes_ += bytes;
    } else {
        NoteDropped(got, bytes); // dropped while it was read
    }
    Trim(key);
    return got;
}

size_t CExtractCache::HeldBytes()
{
    dropped_.erase(std::remove_if(dropped_.begin(), dropped_.end(), [](const Dropped& d) { return d.square.expired(); }),
                   dropped_.end());
    size_t bytes = 0;
    for (const Dropped& d : dropped_)
        bytes += d.bytes;
    return bytes;
}

void CExtractCache::NoteDropped(const LoadedSquare& loaded, size_t bytes)
{
    if (loaded.square && bytes > 0)
        dropped_.push_back(Dropped{loaded.square, bytes});
}

void CExtractCache::Trim(const Key& keep)
{
    while (!recent_.empty() && recent_.back() != keep && cachedBytes_ + HeldBytes() > limit_) {
        auto it = cache_.find(recent_.back());
        cachedBytes_ -= it->second.bytes;
        // A read still under way is counted when it ends; a finished one while it is held.
        if (it->second.bytes > 0)
            NoteDropped(it->second.loaded.get(), it->second.bytes);
        cache_.erase(it);
        recent_.pop_back();
    }
}

size_t CExtractCache::BytesInUse()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cachedBytes_ + HeldBytes();
}
