// A Shell for tests: records every call in order and answers message boxes from a script.
#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Shell.h"

struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
    int status;
};

class FakeShell : public Shell {
public:
    struct Message {
        std::string text, caption;
        MessageButtons buttons;
        bool owned;
    };

    // Every call, in order, as a short line, e.g. "message:No matches|No Matches", "cursor:10,20",
    // "sleep:50", "wait:1", "wait:0", "open:/tmp/x.bmp", "picture:/tmp/x.bmp", "links:0", "results:1".
    std::vector<std::string> calls;
    std::vector<Message> messages;
    std::deque<MessageAnswer> answers;  // answers to give, in order; Ok/Yes-less boxes take Ok
    std::vector<std::string> opened;
    std::vector<std::pair<int, int>> cursor;
    int openResult = 42;
    int lookupChoice = 0;
    int screenLeft = 0, screenTop = 0;
    int waitDepth = 0;
    std::string searchBox, infoBox;   // what the two boxes show
    std::vector<std::string> resultLines;
    bool resultsVisible = false, linksVisible = true;

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             bool owned) override
    {
        messages.push_back({text, caption, buttons, owned});
        calls.push_back("message:" + text + "|" + caption);
        if (!answers.empty()) {
            MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    void EndProgram(int status) override
    {
        calls.push_back("end:" + std::to_string(status));
        throw ProgramEnded(status);
    }
    void SetWaitCursor(bool on) override
    {
        waitDepth += on ? 1 : -1;
        calls.push_back(on ? "wait:1" : "wait:0");
    }
    void SetCursorPos(int x, int y) override
    {
        cursor.emplace_back(x, y);
        calls.push_back("cursor:" + std::to_string(x) + "," + std::to_string(y));
    }
    void Sleep(int ms) override { calls.push_back("sleep:" + std::to_string(ms)); }
    void MapPictureScreenOrigin(int& left, int& top) override
    {
        left = screenLeft;
        top = screenTop;
    }
    void ShowPicture(const std::string& path, int, int) override { calls.push_back("picture:" + path); }
    void ShowPictureBytes(const uint8_t*, size_t, int width, int height) override
    {
        calls.push_back("picture bytes:" + std::to_string(width) + "x" + std::to_string(height));
    }
    void TextsFromControls(std::string& searchText, std::string& infoText) override
    {
        searchText = searchBox;
        infoText = infoBox;
    }
    void TextsToControls(const std::string& searchText, const std::string& infoText) override
    {
        searchBox = searchText;
        infoBox = infoText;
    }
    void SelectSearchText(bool focus) override { calls.push_back(focus ? "select:focus" : "select"); }
    void ShowResults(const std::vector<std::string>& lines) override { resultLines = lines; }
    void SetResultsVisible(bool visible) override
    {
        resultsVisible = visible;
        calls.push_back(visible ? "results:1" : "results:0");
    }
    void SetLinksVisible(bool visible) override
    {
        linksVisible = visible;
        calls.push_back(visible ? "links:1" : "links:0");
    }
    int OpenWithDefaultProgramRaw(const std::string& target) override
    {
        opened.push_back(target);
        calls.push_back("open:" + target);
        return openResult;
    }
    int AskLookupChoice() override
    {
        calls.push_back("ask-lookup");
        return lookupChoice;
    }

    // The own log's questions: dates answered in order (0 answers Cancel; none left answers with the
    // suggestion), the track file to open, and the list of found hills (editRows may change the
    // ticks; confirmTrack false answers Cancel).
    std::deque<int32_t> dateAnswers;
    std::vector<std::string> datePrompts;
    std::string trackFile;
    bool confirmTrack = true;
    std::function<void(std::vector<TrackHillRow>&)> editRows;
    std::vector<TrackHillRow> shownRows;
    int32_t shownDate = 0;
    std::string shownTrack;

    bool AskClimbDate(const std::string& prompt, int32_t& date) override
    {
        datePrompts.push_back(prompt);
        calls.push_back("ask-date:" + prompt);
        if (dateAnswers.empty())
            return true;
        const int32_t answer = dateAnswers.front();
        dateAnswers.pop_front();
        if (answer == 0)
            return false;
        date = answer;
        return true;
    }
    // Long work runs at once; its progress answers false from the telling numbered stopAtTelling
    // (counted from 0; -1 never stops it). Every share told is kept.
    int stopAtTelling = -1;
    std::vector<double> progressTold;
    bool RunWithProgress(const std::string&, const std::string& text,
                         const std::function<bool(const Progress& progress)>& work) override
    {
        calls.push_back("progress:" + text);
        bool stopped = false;
        const bool finished = work([&](double done) {
            stopped = stopped || (stopAtTelling >= 0 && static_cast<int>(progressTold.size()) >= stopAtTelling);
            progressTold.push_back(done);
            return !stopped;
        });
        return finished && !stopped;
    }
    std::string AskTrackFile() override
    {
        calls.push_back("ask-track");
        return trackFile;
    }
    bool ConfirmTrackHills(const std::string& trackName, std::vector<TrackHillRow>& rows, int32_t date) override
    {
        calls.push_back("track-hills:" + trackName);
        shownTrack = trackName;
        shownRows = rows;
        shownDate = date;
        if (editRows)
            editRows(rows);
        return confirmTrack;
    }
};
