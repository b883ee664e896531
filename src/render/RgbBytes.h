// The bytes of a block of a drawn picture, for the tile and picture writers.
#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

// The red, green and blue bytes of a block of an RGB32 picture, rows from the top.
void RgbBytes(const QImage& image, int left, int top, int width, int height, std::vector<uint8_t>& out);
