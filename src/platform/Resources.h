// Compiled-in files (pictures of res/): looked up by their file name.
#pragma once
#include <cstddef>
#include <string>

struct EmbeddedFile {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

// The table made by the build, ended by an entry whose name is null.
extern const EmbeddedFile g_EmbeddedFiles[];

// The bytes of the compiled-in file of that name (for example "start.tif"); false when there is none.
bool FindEmbeddedFile(const std::string& name, const unsigned char*& data, std::size_t& size);
