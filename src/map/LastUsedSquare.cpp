// Reading the last-used square at start-up.
#include "map/LastUsedSquare.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "grid/NationalGrid.h"

namespace {

bool IsBlank(char c)
{
    // The six characters isspace accepts in the C locale; a zero byte is not among them and is
    // handled apart by the reader.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool ReadLastUsedSquare(const std::string& path, std::string& text)
{
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting for a writer when a pipe stands at the path, and
        // O_RDWR makes a read-only file fail to open; an open cut short by a signal is retried.
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // Only a plain file is a last-used file: a pipe or a device in its place is not read.
    struct stat st {};
    // The check runs on the descriptor already opened, so it tests the very object that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }

    text.clear();
    bool inWord = false;
    bool done = false;
    char buffer[4096];
    // inWord and done persist across reads, so a word split between two 4096-byte blocks continues
    // unbroken.
    while (!done) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (!inWord) {
                if (IsBlank(c))
                    continue;
                // A zero byte before any word ends the reading with empty text.
                if (c == '\0') {
                    done = true;
                    break;
                }
                inWord = true;
            }
            if (IsBlank(c) || c == '\0') {
                done = true;
                break;
            }
            // Characters past the limit are still consumed up to the word's end, but not kept.
            if (text.size() < kLastUsedTextLimit)
                text.push_back(c);
        }
    }
    ::close(fd);
    // True even when a read fails part-way; text holds what was read before.
    return true;
}

std::string StartSquareText(const std::string& word)
{
    return IsNamedSquare(word.substr(0, 2)) ? word : std::string(kDefaultSquareText);
}

int AtoiValue(const std::string& piece)
{
    size_t i = 0;
    while (i < piece.size() && IsBlank(piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    long value = 0;
    // Digits stop being taken once the value reaches 100000000, so it stays within int:
    // "1234567890" gives 123456789.
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9' && value < 100000000) {
        value = value * 10 + (piece[i] - '0');
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

void SquareFromText(const std::string& text, std::string& letters, int& eastDigit, int& northDigit)
{
    auto piece = [&](size_t from, size_t length) {
        // A piece starting past the text's end is empty, and its atoi value is 0.
        return from < text.size() ? text.substr(from, length) : std::string();
    };
    letters = piece(0, 2);
    // Example: "NN150650" gives "150" and "650", so east digit 1 and north digit 6.
    eastDigit = AtoiValue(piece(2, 3)) / 100;
    northDigit = AtoiValue(piece(5, 3)) / 100;
}
