// Dialog units: the sizes of the dialog templates scale with the dialog font.
#pragma once
#include <QFontMetrics>

// The font's average character width as dialog layouts measure it: the width of the 52 letters
// A-Z and a-z, divided by 52 and rounded.
inline int DialogCharWidth(const QFontMetrics& metrics)
{
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return (letters / 26 + 1) / 2;
}
