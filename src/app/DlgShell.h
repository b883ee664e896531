// The Shell of the main window: what the program's logic asks of the window and the desktop,
// played by Qt widgets. Tests may answer message boxes, opening and the look-up choice themselves.
#pragma once
#include <functional>
#include <string>

#include "platform/Shell.h"

class CBrackwoldDlg;

// Stand-ins for the parts of the desktop that a test must not wait on. Empty members use the real
// desktop: a modal QMessageBox, the desktop's opener and the look-up dialog.
struct ShellHooks {
    std::function<MessageAnswer(const std::string& text, const std::string& caption, MessageButtons buttons,
                                bool owned)>
        messageBox;
    std::function<int(const std::string& target)> open;
    std::function<int()> askLookup;
    // The blocking wait of the locate's pointer shake (a test may shorten it).
    std::function<void(int milliseconds)> sleep;
    // The own log's dialogs: the day climbed, the GPX file to open, the hills found on a track.
    std::function<bool(const std::string& prompt, int32_t& date)> askClimbDate;
    std::function<std::string()> askTrackFile;
    // The route's GPX file to save to (save true) or to open.
    std::function<std::string(bool save)> askRouteFile;
    std::function<bool(const std::string& trackName, std::vector<TrackHillRow>& rows, int32_t date)>
        confirmTrackHills;
};

// The desktop's program that opens a file or an address with the user's chosen program.
inline const char* const kDesktopOpener = "xdg-open";

// Opens a local file (any path holding a "/", made full), a full address ("scheme://...") or a
// bare host name (taken as an https address) with the desktop's default program: 42 on success, 2
// for a local file that does not exist, 31 for any other failure, including an opener that reports
// within about a second that it could not open the target. An opener still running then counts as
// success; when lateVerdict is given it receives the descriptor that brings its verdict later (see
// RunOpener), else -1.
int OpenWithDesktop(const std::string& target, int* lateVerdict = nullptr);

class CDlgShell : public Shell {
public:
    CDlgShell(CBrackwoldDlg& dlg, ShellHooks hooks) : dlg_(dlg), hooks_(std::move(hooks)) {}

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             bool owned) override;
    void EndProgram(int status) override;
    void SetWaitCursor(bool on) override;
    void SetCursorPos(int x, int y) override;
    void Sleep(int milliseconds) override;
    void MapPictureScreenOrigin(int& left, int& top) override;
    void ShowPicture(const std::string& path, int width, int height) override;
    void ShowPictureBytes(const uint8_t* bmp, size_t size, int width, int height) override;
    void TextsFromControls(std::string& searchText, std::string& infoText) override;
    void TextsToControls(const std::string& searchText, const std::string& infoText) override;
    void SelectSearchText(bool focus) override;
    void ShowResults(const std::vector<std::string>& lines) override;
    void SetResultsVisible(bool visible) override;
    void SetLinksVisible(bool visible) override;
    int OpenWithDefaultProgramRaw(const std::string& target) override;
    int AskLookupChoice() override;
    bool AskClimbDate(const std::string& prompt, int32_t& date) override;
    std::string AskTrackFile() override;
    std::string AskRouteFile(bool save) override;
    bool RunWithProgress(const std::string& caption, const std::string& text,
                         const std::function<bool(const Progress& progress)>& work) override;
    bool ConfirmTrackHills(const std::string& trackName, std::vector<TrackHillRow>& rows, int32_t date) override;

private:
    // Listens, while the window lasts and for kOpenerLateVerdictMilliseconds at most, for the late
    // verdict of an opener that was still running after the wait, and tells a failure as an
    // opening's failure is told. Takes the descriptor.
    void HearLateVerdict(const std::string& target, int fd);

    CBrackwoldDlg& dlg_;
    ShellHooks hooks_;
    std::string shownInfoText_;   // the information text as the logic wrote it ("\r\n" line ends)
};
