// Reading and writing the program's own settings file.
#include "platform/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/PlainFiles.h"
#include "platform/SafeFiles.h"

std::string Settings::DefaultPath()
{
    const std::string config = XdgUserFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? "" : config + "/brackwold/settings.conf";
}

void Settings::Load()
{
    values_.clear();
    if (path_.empty())
        return;
    int error = 0;
    const int fd = OpenPlainFileForReading(path_, error);
    if (fd < 0)
        return;
    // A line without "=", or one too long to be ours, is left out; the last of a repeated key wins.
    // A line is kept only up to its limit while the rest of it is skipped, so that a huge line
    // costs no more memory than a short one.
    std::string line;
    bool tooLong = false;
    auto take = [&] {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kSettingsLineLimit)
            tooLong = true;
        const size_t equals = line.find('=');
        if (!tooLong && equals != std::string::npos && equals != 0)
            values_[line.substr(0, equals)] = line.substr(equals + 1);
        line.clear();
        tooLong = false;
    };
    char buffer[1 << 14];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (const char* p = buffer; p < buffer + got;) {
            const char* end = static_cast<const char*>(std::memchr(p, '\n', size_t(buffer + got - p)));
            const char* stop = end != nullptr ? end : buffer + got;
            // One character beyond the limit is room for the carriage return before a line feed.
            const size_t room = kSettingsLineLimit + 1 - std::min(line.size(), kSettingsLineLimit + 1);
            const size_t length = size_t(stop - p);
            line.append(p, std::min(length, room));
            if (length > room)
                tooLong = true;
            if (end == nullptr)
                break;
            take();
            p = end + 1;
        }
    }
    if (!line.empty() || tooLong)
        take();
    ::close(fd);
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Settings::Set(const std::string& key, const std::string& value)
{
    std::string error;
    return Set(key, value, error);
}

bool Settings::Set(const std::string& key, const std::string& value, std::string& error)
{
    std::string clean;
    for (char c : value)
        if (c != '\n' && c != '\r')
            clean += c;
    values_[key] = clean;
    if (path_.empty()) {
        error = "no home folder is set, so there is no settings file to keep it in";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::filesystem::create_directories(folder, ec);
    std::string content;
    for (const auto& [k, v] : values_)
        content += k + "=" + v + "\n";
    int code = 0;
    if (ReplaceFileContent(path_, content, code) == ReplaceResult::Ok)
        return true;
    error = path_ + " cannot be written: " + std::strerror(code);
    return false;
}
