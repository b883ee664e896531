// A Shell that shows nothing and answers every question at once, for benchmarks.
#pragma once
#include "platform/Shell.h"

class NullShell : public Shell {
public:
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons buttons, bool) override
    {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    void EndProgram(int) override {}
    void SetWaitCursor(bool) override {}
    void SetCursorPos(int, int) override {}
    void Sleep(int) override {}
    void MapPictureScreenOrigin(int& left, int& top) override { left = top = 0; }
    void ShowPicture(const std::string&, int, int) override {}
    void TextsFromControls(std::string& searchText, std::string&) override { searchText = typed; }
    void TextsToControls(const std::string&, const std::string&) override {}
    void SelectSearchText(bool) override {}
    void ShowResults(const std::vector<std::string>& lines) override { shownLines = lines.size(); }
    void SetResultsVisible(bool) override {}
    void SetLinksVisible(bool) override {}
    int OpenWithDefaultProgramRaw(const std::string&) override { return 42; }
    int AskLookupChoice() override { return -1; }

    std::string typed;        // what the search box holds
    size_t shownLines = 0;    // lines last handed to the results list
};
