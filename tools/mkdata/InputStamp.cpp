// Two interleaved 64-bit FNV-1a style hashes: enough to notice any changed input.
#include "InputStamp.h"

#include <cstdio>
#include <fstream>
#include <sstream>

void CHash::Add(const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        // a_ is byte-wise FNV-1a with the 64-bit FNV prime. b_ also mixes in high bits of the new
        // a_, so the two halves differ even though they use the same prime.
        a_ = (a_ ^ p[i]) * 0x100000001b3ull;
        b_ = (b_ ^ p[i] ^ (a_ >> 29)) * 0x100000001b3ull;
    }
}

bool CHash::AddFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buf[65536];
    // The final short read sets the fail state, but gcount still holds the bytes it got, so the
    // file's tail is hashed before the loop ends.
    while (in) {
        in.read(buf, sizeof buf);
        Add(buf, static_cast<size_t>(in.gcount()));
    }
    return true;
}

std::string CHash::Hex() const
{
    // Two 16-digit hex halves plus the terminator need 33 bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a_),
                  static_cast<unsigned long long>(b_));
    return buf;
}

bool ReadInputStamp(const std::string& path, InputStamp& stamp)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    // Unknown keys, including the "#" comment line, are ignored. Fields are added to what the
    // caller passed in, not reset first.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "inputs")
            words >> stamp.hash;
        else if (key == "relief")
            stamp.relief = true;
        else if (key == "documents")
            stamp.documents = true;
        else if (key == "squares" || key == "levels") {
            std::set<std::string>& into = key == "squares" ? stamp.squares : stamp.levels;
            std::string sq;
            while (words >> sq)
                into.insert(sq);
        }
    }
    // A stamp without an "inputs" line counts as unreadable.
    return !stamp.hash.empty();
}

bool WriteInputStamp(const std::string& path, const InputStamp& stamp)
{
    // Writes a ".part" file and renames it over the stamp, so a cut run leaves the old stamp or
    // the new one, never half of one.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "# Written by brackwold-mkdata: what this data folder was built from.\n";
        out << "inputs " << stamp.hash << "\n";
        if (stamp.relief)
            out << "relief\n";
        if (stamp.documents)
            out << "documents\n";
        // The squares line is always written, even when the set is empty. The levels line is
        // written only when it has entries.
        out << "squares";
        for (const std::string& s : stamp.squares)
            out << " " << s;
        out << "\n";
        if (!stamp.levels.empty()) {
            out << "levels";
            for (const std::string& s : stamp.levels)
                out << " " << s;
            out << "\n";
        }
        if (!out)
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}
