// Shared pieces of the window tests: real temporary TEMP, data and profile folders, a recording
// stand-in for message boxes and opening, and small TIFF tiles written with libtiff.
#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <deque>
#include <filesystem>
#include <string>
#include <tiffio.h>
#include <vector>

#include "TempDir.h"
#include "app/DlgShell.h"

// The test's own temporary files go to the system's folder, never to the TEMP that a test sets.
struct SystemTempFirst {
    SystemTempFirst()
    {
        if (qEnvironmentVariableIsEmpty("TMPDIR"))
            qputenv("TMPDIR", "/tmp");
    }
};

// The folders one run of the program sees, made fresh for each test and removed afterwards.
struct TestFolders : SystemTempFirst {
    TempDir root;
    std::string temp = root / "temp";
    std::string dataHome = root / "share";
    std::string data = dataHome + "/brackwold";
    std::string profile = root / "home";

    TestFolders()
    {
        for (const std::string& dir : {temp, data, profile, data + "/10kSquaresOutput", profile + "/Downloads"})
            std::filesystem::create_directories(dir);
        qputenv("TEMP", temp.c_str());
        qputenv("XDG_DATA_HOME", dataHome.c_str());
        qputenv("XDG_DATA_DIRS", (root / "no-such-dir").c_str());
        qputenv("XDG_CACHE_HOME", (root / "cache").c_str());
        qputenv("XDG_CONFIG_HOME", (root / "config").c_str());
        qputenv("USERPROFILE", profile.c_str());
    }
    ~TestFolders() { qunsetenv("TEMP"); }
    std::string LastUsed() const { return temp + "/BrackwoldLastUsed.txt"; }
    std::string MapBitmap() const { return temp + "/Brackwoldmap.bmp"; }
    std::string ReliefBitmap() const { return temp + "/BrackwoldmapRelief.bmp"; }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
};

// Records every message box and every opened target; answers message boxes from a script
// (Yes for a question and OK for a notice when the script is empty).
struct Recorder {
    struct Message {
        std::string text, caption;
        MessageButtons buttons;
        bool owned;
    };
    std::vector<Message> messages;
    std::deque<MessageAnswer> answers;
    std::vector<std::string> opened;
    int openResult = 42;
    int lookupChoice = 0;
    // The own log's dialogs, answered from a script: the days to give (none left answers Cancel),
    // the prompts asked, the track file to open and the hills a track found (all confirmed).
    std::deque<int32_t> dates;
    std::vector<std::string> datePrompts;
    std::string trackFile;
    std::vector<TrackHillRow> shownRows;

    ShellHooks Hooks()
    {
        ShellHooks hooks;
        hooks.messageBox = [this](const std::string& text, const std::string& caption, MessageButtons buttons,
                                  bool owned) {
            messages.push_back({text, caption, buttons, owned});
            if (!answers.empty()) {
                const MessageAnswer a = answers.front();
                answers.pop_front();
                return a;
            }
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
        };
        hooks.open = [this](const std::string& target) {
            opened.push_back(target);
            return openResult;
        };
        hooks.askLookup = [this] { return lookupChoice; };
        return hooks;
    }
    // Adds the scripted answers of the own log's dialogs to hooks; without them the real dialogs open.
    void AnswerClimbDialogs(ShellHooks& hooks)
    {
        hooks.askClimbDate = [this](const std::string& prompt, int32_t& date) {
            datePrompts.push_back(prompt);
            if (dates.empty())
                return false;
            date = dates.front();
            dates.pop_front();
            return true;
        };
        hooks.askTrackFile = [this] { return trackFile; };
        hooks.confirmTrackHills = [this](const std::string&, std::vector<TrackHillRow>& rows, int32_t) {
            shownRows = rows;
            return true;
        };
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.text == text ? 1 : 0;
        return n;
    }
    bool Has(const std::string& text) const { return Count(text) > 0; }
};

// A 400 x 400 tile of one colour, 24 bits per pixel, written with libtiff.
inline bool WriteTile(const std::string& path, unsigned char red, unsigned char green, unsigned char blue)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    const int size = 400;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, size);
    std::vector<unsigned char> row(size * 3);
    for (int x = 0; x < size; ++x) {
        row[x * 3] = red;
        row[x * 3 + 1] = green;
        row[x * 3 + 2] = blue;
    }
    bool ok = true;
    for (int y = 0; y < size && ok; ++y)
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    TIFFClose(tif);
    return ok;
}
