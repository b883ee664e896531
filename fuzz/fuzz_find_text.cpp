// Fuzz target: the text rules of Find on arbitrary bytes: NormaliseName, the reference taken from a
// results line (GridRefFromLine / GridRefFromResult) and the white space stripped from a search.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "search/Find.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string normal = NormaliseName(text);
    for (char c : normal) {
        if (c == ' ' || c == '\'' || c == '-' || (c >= 'A' && c <= 'Z'))
            std::abort();
    }
    if (normal.size() > text.size() || NormaliseName(normal) != normal)
        std::abort();

    // The reference is "Grid Ref not found", or eight characters that follow a "(" in the line
    // and end in six digits.
    const std::string reference = GridRefFromLine(text);
    if (reference != "Grid Ref not found") {
        if (reference.size() != 8 || text.find("(" + reference) == std::string::npos)
            std::abort();
        for (size_t i = 2; i < 8; ++i)
            if (!IsDigit(reference[i]))
                std::abort();
    }
    ResultsList list;
    list.AddString(text);
    if (GridRefFromResult(list, 0) != reference || GridRefFromResult(list, 1) != "Grid Ref not found" ||
        GridRefFromResult(list, -1) != "Grid Ref not found")
        std::abort();

    const std::string stripped = StripWhiteSpace(text);
    if (stripped.size() > text.size() || text.find(stripped) == std::string::npos)
        std::abort();
    (void)IsGridReference(text);
    return 0;
}
