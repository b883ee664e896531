// The stamp file of a data folder: the hash of every input and of the tool itself, and the
// squares built with them, so that a second run with the same inputs does nothing.
#pragma once
#include <cstdint>
#include <set>
#include <string>

class CHash {
public:
    void Add(const void* data, size_t size);
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    bool AddFile(const std::string& path); // false when the file cannot be read
    std::string Hex() const;

private:
    uint64_t a_ = 0xcbf29ce484222325ull, b_ = 0x84222325cbf29ce4ull;
};

struct InputStamp {
    std::string hash;
    std::set<std::string> squares; // 100 km squares whose tiles are complete
    std::set<std::string> levels;  // 100 km squares the complete levels show
    bool relief = false, documents = false;
};

bool ReadInputStamp(const std::string& path, InputStamp& stamp);
bool WriteInputStamp(const std::string& path, const InputStamp& stamp);
