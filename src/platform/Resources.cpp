// Lookup of compiled-in files by name.
#include "platform/Resources.h"

bool FindEmbeddedFile(const std::string& name, const unsigned char*& data, std::size_t& size)
{
    // Walks the build's table up to its null-named end; the first entry whose name matches wins,
    // and its size is end minus begin.
    for (const EmbeddedFile* f = g_EmbeddedFiles; f->name != nullptr; ++f) {
        if (name == f->name) {
            data = f->begin;
            size = static_cast<std::size_t>(f->end - f->begin);
            return true;
        }
    }
    // Without a match both outputs are cleared, so nothing from an earlier lookup is left in them.
    data = nullptr;
    size = 0;
    return false;
}
