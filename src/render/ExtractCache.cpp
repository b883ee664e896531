// The extracts' cache: least recently used first out; the extracts handed out are lent, each
// holder counted until it lets go, so that those the cache has dropped still count against the
// bound while they are held, and a new read waits for room.
#include "render/ExtractCache.h"

#include <vector>

#include "platform/Memory.h"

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

struct CExtractCache::State {
    using Key = std::pair<std::string, OsmKindSet>;
    struct Entry {
        std::shared_future<LoadedSquare> loaded;
        const OsmSquare* square = nullptr; // once read
        size_t bytes = 0;
        std::list<Key>::iterator use;
        unsigned long serial = 0; // tells a read's own entry from one made after it was dropped
    };
    // An extract lent out: its size and how many holders each thread has.
    struct Held {
        size_t bytes = 0;
        std::map<std::thread::id, size_t> holders;
    };

    std::mutex mutex;
    std::condition_variable changed; // an extract let go, a read done, the bound changed
    std::map<Key, Entry> cache;
    std::list<Key> recent; // most recently used first
    std::map<const OsmSquare*, Held> held;
    std::map<Key, size_t> known; // the sizes of earlier reads
    size_t cachedBytes = 0, reading = 0, limit = 0;
    unsigned long reads = 0;

    std::map<Key, Entry>::iterator Find(const std::string& letters, OsmKindSet kinds);
    bool Cached(const OsmSquare* square) const;
    // The bytes of the extracts held that the cache no longer keeps.
    size_t HeldUncached() const;
    // The bytes of the extracts held by other threads than this one, and by this one.
    void HeldBytes(size_t& others, size_t& mine) const;
    // Whether a read of need bytes may start now.
    bool RoomFor(size_t need) const;
    // Drops the least recently used extracts while the memory in use and the reads under way pass
    // the limit, never keep; whether it dropped any.
    bool Trim(const Key& keep);
    // The extract lent to the calling thread, counted until its holder lets go.
    static LoadedSquare Lend(const std::shared_ptr<State>& self, const LoadedSquare& loaded, size_t bytes);
    void GiveBack(const OsmSquare* square, std::thread::id thread);
};

namespace {

// What a holder of a lent extract keeps: the extract, and the cache's state to give it back to.
struct Lease {
    std::shared_ptr<CExtractCache::State> state;
    std::shared_ptr<const OsmSquare> square;
    std::thread::id thread;
    Lease(std::shared_ptr<CExtractCache::State> s, std::shared_ptr<const OsmSquare> q)
        : state(std::move(s)), square(std::move(q)), thread(std::this_thread::get_id())
    {
    }
    ~Lease() { state->GiveBack(square.get(), thread); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
};

} // namespace

std::map<CExtractCache::State::Key, CExtractCache::State::Entry>::iterator
CExtractCache::State::Find(const std::string& letters, OsmKindSet kinds)
{
    for (auto it = cache.lower_bound(Key(letters, 0)); it != cache.end() && it->first.first == letters; ++it) {
        if ((it->first.second & kinds) == kinds)
            return it;
    }
    return cache.end();
}

bool CExtractCache::State::Cached(const OsmSquare* square) const
{
    for (const auto& [key, entry] : cache) {
        if (entry.square == square)
            return true;
    }
    return false;
}

size_t CExtractCache::State::HeldUncached() const
{
    size_t bytes = 0;
    for (const auto& [square, h] : held) {
        if (!Cached(square))
            bytes += h.bytes;
    }
    return bytes;
}

void CExtractCache::State::HeldBytes(size_t& others, size_t& mine) const
{
    others = mine = 0;
    const std::thread::id me = std::this_thread::get_id();
    for (const auto& [square, h] : held) {
        const bool byMe = h.holders.count(me) != 0;
        (byMe && h.holders.size() == 1 ? mine : others) += h.bytes;
    }
}

bool CExtractCache::State::RoomFor(size_t need) const
{
    size_t others = 0, mine = 0;
    HeldBytes(others, mine);
    // A caller holding an extract never waits, so that no two callers wait for each other.
    return mine > 0 || others + reading == 0 || others + reading + need <= limit;
}

bool CExtractCache::State::Trim(const Key& keep)
{
    bool dropped = false;
    while (!recent.empty() && recent.back() != keep && cachedBytes + HeldUncached() + reading > limit) {
        auto it = cache.find(recent.back());
        cachedBytes -= it->second.bytes;
        cache.erase(it);
        recent.pop_back();
        dropped = true;
    }
    return dropped;
}

LoadedSquare CExtractCache::State::Lend(const std::shared_ptr<State>& self, const LoadedSquare& loaded, size_t bytes)
{
    if (!loaded.square)
        return loaded;
    Held& h = self->held[loaded.square.get()];
    h.bytes = bytes;
    ++h.holders[std::this_thread::get_id()];
    auto lease = std::make_shared<Lease>(self, loaded.square);
    return LoadedSquare{std::shared_ptr<const OsmSquare>(lease, lease->square.get()), loaded.error};
}

void CExtractCache::State::GiveBack(const OsmSquare* square, std::thread::id thread)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = held.find(square);
    if (it == held.end())
        return;
    auto holder = it->second.holders.find(thread);
    if (holder != it->second.holders.end() && --holder->second == 0)
        it->second.holders.erase(holder);
    if (it->second.holders.empty())
        held.erase(it);
    changed.notify_all();
}

CExtractCache::CExtractCache(size_t limit) : state_(std::make_shared<State>())
{
    state_->limit = limit;
}

CExtractCache::~CExtractCache() = default;

void CExtractCache::SetLimit(size_t bytes)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->limit = bytes;
    state_->Trim(State::Key());
    state_->changed.notify_all();
}

size_t CExtractCache::Limit() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->limit;
}

bool CExtractCache::Has(const std::string& letters, OsmKindSet kinds)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->Find(letters, kinds) != state_->cache.end();
}

size_t CExtractCache::BytesInUse()
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->cachedBytes + state_->HeldUncached();
}

LoadedSquare CExtractCache::Get(const std::string& letters, OsmKindSet kinds, const Reader& read,
                                const Estimate& estimate)
{
    State& s = *state_;
    const State::Key key(letters, kinds);
    std::promise<LoadedSquare> promise;
    std::shared_future<LoadedSquare> loaded;
    State::Key found;
    size_t need = 0;
    unsigned long serial = 0;
    bool dropped = false;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        for (;;) {
            auto it = s.Find(letters, kinds);
            if (it != s.cache.end()) {
                s.recent.splice(s.recent.begin(), s.recent, it->second.use);
                loaded = it->second.loaded;
                found = it->first;
                break;
            }
            const auto size = s.known.find(key);
            need = size != s.known.end() ? size->second : estimate ? estimate(letters, kinds) : 0;
            if (s.RoomFor(need)) {
                loaded = promise.get_future().share();
                s.recent.push_front(key);
                serial = ++s.reads;
                s.cache[key] = State::Entry{loaded, nullptr, 0, s.recent.begin(), serial};
                s.reading += need;
                dropped = s.Trim(key); // room made before the read, not after it
                break;
            }
            s.changed.wait(lock);
        }
    }
    // What was dropped leaves the process before the read takes memory of its own.
    if (dropped)
        GiveFreedPagesBack();
    if (serial == 0) {
        // Another caller's read, waited for outside the lock.
        const LoadedSquare got = loaded.get();
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto size = s.known.find(found);
        return State::Lend(state_, got, size != s.known.end() ? size->second : 0);
    }
    LoadedSquare got = read(letters, kinds);
    const size_t bytes = got.square ? SquareBytes(*got.square) : 0;
    LoadedSquare lent;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.reading -= need;
        s.known[key] = bytes;
        auto it = s.cache.find(key);
        if (it != s.cache.end() && it->second.serial == serial) {
            it->second.square = got.square.get();
            it->second.bytes = bytes;
            s.cachedBytes += bytes;
        }
        lent = State::Lend(state_, got, bytes);
        s.Trim(key);
        s.changed.notify_all();
    }
    promise.set_value(std::move(got));
    return lent;
}
