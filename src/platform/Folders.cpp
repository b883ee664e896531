// Folder lookup from the environment, as the XDG base directory rules name them.
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variable's value when it is an absolute path; a relative one is ignored, as the XDG base
// directory rules say, so that every folder the program names is a full path.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/')
        return value;
    return fallback;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DataHome()
{
    return EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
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

std::string UserDataFolder()
{
    return DataHome() + "/brackwold";
}

std::string DataFolder()
{
    const std::string dataHome = DataHome();
    const char* dirsValue = std::getenv("XDG_DATA_DIRS");
    const std::string dataDirs =
        dirsValue != nullptr && dirsValue[0] != '\0' ? dirsValue : "/usr/local/share:/usr/share";
    std::string candidates = dataHome + ":" + dataDirs;
    size_t start = 0;
    while (start <= candidates.size()) {
        size_t end = candidates.find(':', start);
        if (end == std::string::npos)
            end = candidates.size();
        std::string dir = candidates.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            while (dir.size() > 1 && dir.back() == '/')
                dir.pop_back();
            if (IsDirectory(dir + "/brackwold"))
                return dir + "/brackwold/";
        }
        start = end + 1;
    }
    return dataHome + "/brackwold/";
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
    const std::string cache = EnvOr("XDG_CACHE_HOME", HomeFolder() + "/.cache");
    folder = cache + "/brackwold";
    if (!MakeFolders(folder, 0700))
        return false;
    return true;
}

std::string ProfileFolder()
{
    const char* profile = std::getenv("USERPROFILE");
    if (profile != nullptr)
        return profile;
    return HomeFolder();
}
