// Sorted insertion for the results list.
#include "data/ResultsList.h"

#include <algorithm>

namespace {

unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Only ASCII letters are folded; other bytes, including UTF-8 ones, compare by their unsigned
// value. When one text is a prefix of the other, the shorter sorts first.
bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

} // namespace

int ResultsList::AddString(const std::string& line, ResultItem item)
{
    // upper_bound places the line after any lines equal to it, and the same index is used for
    // items_ so both vectors stay aligned.
    const auto at = std::upper_bound(lines_.begin(), lines_.end(), line, LessIgnoringCase);
    const auto index = at - lines_.begin();
    lines_.insert(at, line);
    items_.insert(items_.begin() + index, item);
    return static_cast<int>(index);
}
