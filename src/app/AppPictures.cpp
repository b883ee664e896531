// Compiled-in pictures decoded by Qt.
#include "app/AppPictures.h"

#include "platform/Resources.h"

QPixmap EmbeddedPixmap(const char* name)
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    QPixmap pixmap;
    // A missing name or undecodable data leaves the default-constructed null pixmap to be
    // returned.
    if (FindEmbeddedFile(name, data, size))
        pixmap.loadFromData(data, static_cast<uint>(size));
    return pixmap;
}

QIcon ProgramIcon()
{
    return QIcon(EmbeddedPixmap("icon.png"));
}
