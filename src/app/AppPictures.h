// The compiled-in pictures as Qt pixmaps: the program's icon and the arrow glyphs.
#pragma once
#include <QIcon>
#include <QPixmap>

// The compiled-in picture of that name (e.g. "arrow_north.bmp"); null when there is none.
QPixmap EmbeddedPixmap(const char* name);

// The program's icon (res/icon.png).
QIcon ProgramIcon();
