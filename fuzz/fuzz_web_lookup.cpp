// Fuzz target: the street-map address for any tile cell and pointer position. Whatever the cell
// holds, the address is one of the service's constant addresses followed by numbers only.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "web/WebLookup.h"

namespace {

// Copies four bytes into an integer in host byte order; the memcpy avoids reading an int from an
// address that may be unaligned.
int32_t Int32(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return static_cast<int32_t>(v);
}

// An empty text passes. A minus sign is accepted anywhere, and each character of separators counts
// on its own.
bool NumbersAndSeparatorsOnly(const std::string& text, const char* separators)
{
    for (char c : text) {
        if ((c < '0' || c > '9') && c != '-' && std::strchr(separators, c) == nullptr)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Nineteen bytes are needed: two letters, four four-byte integers at offsets 2, 6, 10 and 14,
    // and the choice byte at 18.
    if (size < 2 + 4 * 4 + 1)
        return 0;
    TileCell cell{};
    cell.letters[0] = static_cast<char>(data[0]);
    cell.letters[1] = static_cast<char>(data[1]);
    cell.letters[2] = '\0';
    // The remainder of a negative value stays negative, so these digits can run from -9 to 9 (e.g.
    // -13 % 10 gives -3).
    cell.eastDigit = Int32(data + 2) % 10;
    cell.northDigit = Int32(data + 6) % 10;
    const int x = Int32(data + 10);
    const int height = Int32(data + 14);
    // The choice runs from -1 to 2; a byte of 7 gives 7 % 4 - 1 = 2.
    const int choice = static_cast<int>(data[18] % 4) - 1;

    int easting = 0, northing = 0;
    if (!WebLookupPosition(cell, x, height, easting, northing))
        return 0;
    const std::string address = WebLookupAddress(choice, easting, northing);
    const std::string maps = std::string(kStreetMapMapPages) + "/grid/";
    const std::string postCode = std::string(kStreetMapPostCodePage) + "/idgc?x=";
    if (address.empty())
        return choice >= 0 && choice <= 2 ? (std::abort(), 0) : 0;
    if (address.compare(0, maps.size(), maps) == 0) {
        if (!NumbersAndSeparatorsOnly(address.substr(maps.size()), "_"))
            std::abort();
    } else if (address.compare(0, postCode.size(), postCode) == 0) {
        if (!NumbersAndSeparatorsOnly(address.substr(postCode.size()), "&y="))
            std::abort();
    } else {
        std::abort();
    }
    return 0;
}
