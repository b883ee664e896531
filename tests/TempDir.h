// A real temporary folder for a test, removed with everything in it when the test ends.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

// Owns one folder made by mkdtemp; copying is deleted so that only one destructor ever removes it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brackwold-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        // mkdtemp replaces the XXXXXX in place; if it fails, path_ keeps the pattern and no folder
        // exists.
        path_ = made != nullptr ? made : pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        // Gives the owner full rights on the top folder first, so that remove_all can go into it;
        // errors go to ec, so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    static void Write(const std::string& file, const std::string& bytes)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // An unopenable file reads as an empty string.
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};
