// A Shell that shows nothing and answers every question at once, for benchmarks.
#pragma once
#include "platform/SilentShell.h"

class NullShell : public SilentShell {
public:
    void EndProgram(int) override {}
    void TextsFromControls(std::string& searchText, std::string&) override { searchText = typed; }
    void ShowResults(const std::vector<std::string>& lines) override { shownLines = lines.size(); }

    std::string typed;        // what the search box holds
    size_t shownLines = 0;    // lines last handed to the results list
};
