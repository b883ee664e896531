// A BMP file held whole in memory, with direct pixel stores.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Shell;

class CMyBitMap {
public:
    explicit CMyBitMap(Shell* shell = nullptr) : shell_(shell) {}
    void SetShell(Shell* shell) { shell_ = shell; }

    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);
    void PutPixel(int x, int y, uint32_t colour);

    bool HasImage() const { return !image_.empty(); }
    int32_t width = 0;
    int32_t height = 0;

private:
    Shell* shell_;
    std::vector<uint8_t> image_;
};
