// The program's own settings (so far the hill list shown on the map), kept as "key=value" lines in
// brackwold/settings.conf of the XDG config folder. The last-used file is not one of them.
#pragma once
#include <cstddef>
#include <map>
#include <string>

// The longest line the settings file may hold (key, "=" and value); longer lines are left out.
constexpr size_t kSettingsLineLimit = 4096;

class Settings {
public:
    // $XDG_CONFIG_HOME/brackwold/settings.conf, or ~/.config/brackwold/settings.conf when
    // XDG_CONFIG_HOME is unset or not absolute; empty when neither that nor HOME is known.
    static std::string DefaultPath();

    explicit Settings(std::string path = DefaultPath()) : path_(std::move(path)) { Load(); }

    const std::string& Path() const { return path_; }
    // The value of key, or fallback when the file does not hold it.
    std::string Get(const std::string& key, const std::string& fallback) const;
    // Sets key and writes the file at once (its folder made when missing). False when it cannot
    // be written; the value is kept for this run all the same.
    bool Set(const std::string& key, const std::string& value);
    // The same, with error saying why the file could not be written, in the system's words.
    bool Set(const std::string& key, const std::string& value, std::string& error);

private:
    void Load();
    std::string path_;
    std::map<std::string, std::string> values_;
};
