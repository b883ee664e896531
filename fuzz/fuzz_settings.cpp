// Fuzz target: the settings file reader on a file of arbitrary bytes, then a choice written over
// what it read and read back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/Settings.h"

namespace {

// A value read from the file came from one line of at most the limit, without its line end.
void CheckValue(const std::string& value, const std::string& key)
{
    if (value.find('\n') != std::string::npos || key.size() + 1 + value.size() > kSettingsLineLimit)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("settings.conf", data, size);
    Settings settings(path);
    const std::string absent = "\n";  // no value read from a file can be this
    const std::string list = settings.Get("HillList", absent);
    if (list != absent)
        CheckValue(list, "HillList");

    // The first bytes of the input, as a choice: stored without line ends and read back as stored.
    const std::string chosen(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
    std::string stored;
    for (char c : chosen)
        if (c != '\n' && c != '\r')
            stored += c;
    if (!settings.Set("HillList", chosen))
        std::abort();  // the scratch folder is writable
    if (Settings(path).Get("HillList", absent) != stored)
        std::abort();
    return 0;
}
