// Checks a program's manual page source against its --help text, so that a new command or
// option cannot ship undocumented.
#pragma once
#include <string>
#include <vector>

#include "TempDir.h"

// The words of the list that man/PAGE.1.scd never sets in bold (scdoc's *word*).
inline std::vector<std::string> WordsMissingFromManPage(const std::vector<std::string>& words,
                                                        const std::string& page)
{
    const std::string source = TempDir::Read(std::string(BRACKWOLD_SOURCE_DIR) + "/man/" + page + ".1.scd");
    std::vector<std::string> missing;
    if (source.empty())
        return {"(no man/" + page + ".1.scd)"};
    for (const std::string& word : words)
        if (source.find("*" + word + "*") == std::string::npos)
            missing.push_back(word);
    return missing;
}
