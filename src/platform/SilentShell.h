// A Shell with no window behind it, for the command line, benchmarks and tools: every display
// operation does nothing, questions are answered Ok or Yes, and opening a target succeeds.
// Subclasses override what they need to show or record, and say how the program ends.
#pragma once
#include "platform/Shell.h"

class SilentShell : public Shell {
public:
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons buttons, bool) override
    {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    void SetWaitCursor(bool) override {}
    void SetCursorPos(int, int) override {}
    void Sleep(int) override {}
    void MapPictureScreenOrigin(int& left, int& top) override { left = top = 0; }
    void ShowPicture(const std::string&, int, int) override {}
    void TextsFromControls(std::string&, std::string&) override {}
    void TextsToControls(const std::string&, const std::string&) override {}
    void SelectSearchText(bool) override {}
    void ShowResults(const std::vector<std::string>&) override {}
    void SetResultsVisible(bool) override {}
    void SetLinksVisible(bool) override {}
    int OpenWithDefaultProgramRaw(const std::string&) override { return 42; }
    int AskLookupChoice() override { return -1; }
};
