// Folder lookup from the environment, as the XDG base directory rules name them.
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variable's value, or empty when it is unset.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool MakeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    if (IsDirectory(path))
        return true;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (!MakeFolders(path.substr(0, slash), 0755))
            return false;
    }
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST)
        return IsDirectory(path);
    return false;
}

std::string XdgUserFolder(const char* variable, const char* underHome)
{
    std::string folder = Environment(variable);
    if (folder.empty() || folder[0] != '/') {
        const std::string home = Environment("HOME");
        if (home.empty())
            return "";
        folder = home + "/" + underHome;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string UserDataFolder()
{
    return XdgUserFolder("XDG_DATA_HOME", ".local/share") + "/brackwold";
}

std::string DataFolder()
{
    const std::string dataHome = XdgUserFolder("XDG_DATA_HOME", ".local/share");
    const std::string dirsValue = Environment("XDG_DATA_DIRS");
    const std::string dataDirs = !dirsValue.empty() ? dirsValue : "/usr/local/share:/usr/share";
    const std::string candidates = dataHome + ":" + dataDirs;
    // The first candidate's "brackwold" folder for which within(folder) holds; fallback, when no
    // folder does, becomes the first full candidate's.
    auto first = [&candidates](const auto& within, std::string& fallback) -> std::string {
        size_t start = 0;
        while (start <= candidates.size()) {
            size_t end = candidates.find(':', start);
            if (end == std::string::npos)
                end = candidates.size();
            std::string dir = candidates.substr(start, end - start);
            if (!dir.empty() && dir[0] == '/') {
                while (dir.size() > 1 && dir.back() == '/')
                    dir.pop_back();
                if (within(dir + "/brackwold"))
                    return dir + "/brackwold/";
                if (fallback.empty())
                    fallback = dir + "/brackwold/";
            }
            start = end + 1;
        }
        return "";
    };
    // A folder holding the map's tiles first: the user's own brackwold folder may hold nothing but
    // the own climbing log (climbs.csv) while the map data is installed in a shared folder.
    std::string ignored = "-";
    std::string found = first([](const std::string& f) { return IsDirectory(f + "/10kSquaresOutput"); }, ignored);
    if (!found.empty())
        return found;
    // Without a home folder the data home is unknown: the first shared folder stands in for it.
    std::string fallback = dataHome.empty() ? "" : dataHome + "/brackwold/";
    found = first([](const std::string& f) { return IsDirectory(f); }, fallback);
    if (!found.empty())
        return found;
    return fallback.empty() ? "/usr/share/brackwold/" : fallback;
}

bool TempFolder(std::string& folder)
{
    const char* temp = std::getenv("TEMP");
    if (temp != nullptr) {
        folder = temp;
        if (folder.empty())
            return false;
        // A relative folder is taken from the current folder, made full once here: the paths formed
        // from it are handed to the desktop, which must see them as files, never as web addresses.
        if (folder[0] != '/') {
            char* current = ::getcwd(nullptr, 0);
            if (current == nullptr)
                return false;
            folder = std::string(current) + "/" + folder;
            std::free(current);
        }
        return true;
    }
    const std::string cache = XdgUserFolder("XDG_CACHE_HOME", ".cache");
    if (cache.empty())
        return false;
    folder = cache + "/brackwold";
    return MakeFolders(folder, 0700);
}

std::string ProfileFolder()
{
    const char* profile = std::getenv("USERPROFILE");
    if (profile != nullptr)
        return profile;
    return Environment("HOME");
}

std::string DownloadsFolder()
{
    const std::string profile = ProfileFolder();
    return profile.empty() ? "" : profile + "/Downloads";
}
