// The small compiled-in pictures: the attribution stamp (a 24-bit BMP) and its BMP writer.
#pragma once
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

// An uncompressed 24-bit BMP (rows bottom-up, padded to 4 bytes) of the picture.
std::vector<uint8_t> EncodeBmp24(const QImage& image);

// The attribution stamp: 143 x 23, black text on white inside a blue border, naming the sources
// of the map. Drawn without antialiasing so that it prints crisply.
QImage DrawAttributionStamp();
