// Reading and writing the program's own settings file.
#include "platform/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/SafeFiles.h"

std::string Settings::DefaultPath()
{
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return "";
        base = std::string(home) + "/.config";
    }
    return base + "/brackwold/settings.conf";
}

void Settings::Load()
{
    values_.clear();
    if (path_.empty())
        return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec))
        return;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    // A line without "=", or one too long to be ours, is left out; the last of a repeated key wins.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0 || line.size() > 4096)
            continue;
        values_[line.substr(0, equals)] = line.substr(equals + 1);
    }
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Settings::Set(const std::string& key, const std::string& value)
{
    std::string clean;
    for (char c : value)
        if (c != '\n' && c != '\r')
            clean += c;
    values_[key] = clean;
    if (path_.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::filesystem::create_directories(folder, ec);
    std::string content;
    for (const auto& [k, v] : values_)
        content += k + "=" + v + "\n";
    int error = 0;
    return ReplaceFileContent(path_, content, error) == ReplaceResult::Ok;
}
