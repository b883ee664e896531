// Shared by the fuzz targets: a Shell that answers every box at once and never waits, and a
// private scratch folder where each input is written as a real file.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Shell.h"

// Answers message boxes with Ok (or Yes), never sleeps, and keeps the last texts it was given.
class FuzzShell : public Shell {
public:
    int messages = 0;
    std::string searchBox, infoBox;
    std::vector<std::string> resultLines;

    MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons buttons, bool) override
    {
        ++messages;
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    // Nothing fuzzed may end the program: a call is a finding.
    void EndProgram(int) override { std::abort(); }
    void SetWaitCursor(bool) override {}
    void SetCursorPos(int, int) override {}
    void Sleep(int) override {}
    void MapPictureScreenOrigin(int& left, int& top) override { left = top = 0; }
    void ShowPicture(const std::string&, int, int) override {}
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
    void SelectSearchText(bool) override {}
    void ShowResults(const std::vector<std::string>& lines) override { resultLines = lines; }
    void SetResultsVisible(bool) override {}
    void SetLinksVisible(bool) override {}
    int OpenWithDefaultProgramRaw(const std::string&) override { return 42; }
    int AskLookupChoice() override { return -1; }
};

// A scratch folder made once per process (in /dev/shm when there is one, for speed); TEMP names it
// so that code that asks for the temporary folder finds it.
inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/brackwold-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        ::setenv("TEMP", pattern.c_str(), 1);
        return pattern;
    }();
    return folder;
}

// Writes the input as the whole content of a file in the scratch folder and returns its path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}
