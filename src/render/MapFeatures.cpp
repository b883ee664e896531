// The lettering of the map's own texts.
#include "render/MapFeatures.h"

QFont HeadingFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(30);
    f.setBold(true);
    return f;
}
