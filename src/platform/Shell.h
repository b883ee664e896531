// What the program's logic asks of the window and the desktop. The Qt window implements it;
// tests use a recording fake. Nothing in the logic touches widgets except through this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Progress.h"

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// One hill found near a track, as the list of found hills shows it.
struct TrackHillRow {
    int32_t number = 0;
    std::string name;
    int32_t metres = 0;       // height
    int32_t distance = 0;     // closest distance to the track, whole metres
    int32_t climbedDate = 0;  // yyyymmdd when already climbed, else 0
    bool ticked = false;      // to be added to the own log
};

// Default caption of message boxes that have none of their own.
inline const char* const kDefaultCaption = "Brackwold";

class Shell {
public:
    virtual ~Shell() = default;

    // A modal message box. owned: whether the main window owns it (false: no owner window).
    // An empty caption means the default caption.
    virtual MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     MessageButtons buttons, bool owned) = 0;

    // Ends the program at once with the given status. The real window never returns from it;
    // a test fake may throw.
    virtual void EndProgram(int status) = 0;

    // Wait cursor on (true) or off (false); calls nest like the framework's Begin/EndWaitCursor.
    virtual void SetWaitCursor(bool on) = 0;

    // Pointer position in screen coordinates, and a blocking wait in which no input is handled.
    virtual void SetCursorPos(int x, int y) = 0;
    virtual void Sleep(int milliseconds) = 0;

    // Screen position of the map picture's top-left corner.
    virtual void MapPictureScreenOrigin(int& left, int& top) = 0;

    // Shows the picture file (the map bitmap) in the picture control at width x height, painted
    // before the call returns.
    virtual void ShowPicture(const std::string& path, int width, int height) = 0;
    // Shows a picture held in memory as the bytes of a BMP file (a map drawn at another scale,
    // which does not pass through the map bitmap file), painted before the call returns.
    virtual void ShowPictureBytes(const uint8_t* bmp, size_t size, int width, int height)
    {
        (void)bmp;
        (void)size;
        (void)width;
        (void)height;
    }

    // Copies between the window's strings and the search box (1020) and information box (1027).
    // FromControls is the framework's UpdateData(TRUE), ToControls UpdateData(FALSE).
    virtual void TextsFromControls(std::string& searchText, std::string& infoText) = 0;
    virtual void TextsToControls(const std::string& searchText, const std::string& infoText) = 0;

    // Gives the search box the keyboard focus (when focus is true), selects its whole text and
    // scrolls the caret into view.
    virtual void SelectSearchText(bool focus) = 0;

    // The results list (1046): its lines in list order, and whether it is shown.
    virtual void ShowResults(const std::vector<std::string>& lines) = 0;
    virtual void SetResultsVisible(bool visible) = 0;

    // Shows or hides the six attribution and link texts together.
    virtual void SetLinksVisible(bool visible) = 0;

    // Opens a file or web address with the desktop's default program. Returns the result code:
    // above 32 on success, 2 for a file that does not exist, 31 for any other failure.
    virtual int OpenWithDefaultProgramRaw(const std::string& target) = 0;

    // Asks which street-map page to open for a double-clicked point: 0, 1 or 2, or -1 on Cancel.
    virtual int AskLookupChoice() = 0;

    // The walker's own log. A shell without a window to ask in answers Cancel.
    // Asks on which day a hill was climbed: prompt says what for; date (yyyymmdd) holds the
    // suggestion on entry and the answer on return. False on Cancel.
    virtual bool AskClimbDate(const std::string& prompt, int32_t& date)
    {
        (void)prompt;
        (void)date;
        return false;
    }
    // Runs work, which may take long: it tells its progress and returns false when it stopped on
    // being asked to. A window runs it off its own thread, showing text and how far the work has
    // gone in a box with Cancel, and keeps painting meanwhile. False when the walker cancelled or
    // the work stopped. A shell without a window runs it at once, never asking it to stop.
    virtual bool RunWithProgress(const std::string& caption, const std::string& text,
                                 const std::function<bool(const Progress& progress)>& work)
    {
        (void)caption;
        (void)text;
        return work(Progress());
    }
    // Asks for a GPX file to open; empty on Cancel.
    virtual std::string AskTrackFile() { return ""; }
    // Asks for a route's GPX file: a name to save to (save true; the program itself asks before
    // replacing a file) or a file to open. Empty on Cancel.
    virtual std::string AskRouteFile(bool save)
    {
        (void)save;
        return "";
    }
    // Shows the hills a track went over (rows in order along the track, the hills to add ticked)
    // and lets the walker change the ticks; date is the day they will be added with. False on Cancel.
    virtual bool ConfirmTrackHills(const std::string& trackName, std::vector<TrackHillRow>& rows, int32_t date)
    {
        (void)trackName;
        (void)rows;
        (void)date;
        return false;
    }
};

// Opens target through the shell and shows "ShellExecute() failed to open %s with %d" on failure.
// owned: whether the message box is owned by the main window.
void OpenWithDefaultProgram(Shell& shell, const std::string& target, bool owned = true);
// The failure message of an opening that gave result (a value of 32 or less).
void TellOpenFailure(Shell& shell, const std::string& target, int result, bool owned = true);
