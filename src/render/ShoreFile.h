// The shorelines file of the data folder (Detail/shores.bin): the shorelines with the lakes added
// and the rivers, exactly as the builder draws its tiles with them, so that the program draws its
// closer views from the same water.
//
// Layout, all numbers little-endian:
//   8 bytes  magic "BWSHORES"
//   u32      format version (kShoreFileVersion)
//   u32      number of rings
//   u32      number of rivers
//   u64      number of points of all pieces
//   u64      length of the body in bytes
//   u32      CRC-32 of the body
//   body     the rings, then the rivers; each piece: its level and its point count as unsigned
//            varints, then its points as pairs of zigzag varints, each the change from the
//            previous point (the first from the previous piece's last point, or from 0, 0) in
//            whole centimetres of National Grid metres.
// The body is checked against its length and CRC before anything is decoded, and every count is
// checked against the bytes left, so that a cut or damaged file is refused with a message and
// never makes the reader allocate more than the bytes can hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/Shores.h"

constexpr uint32_t kShoreFileVersion = 1;
// The file's name inside the data folder's Detail folder.
constexpr const char* kShoreFileName = "shores.bin";

// The file's bytes. Coordinates are kept to the centimetre.
std::vector<uint8_t> EncodeShores(const CoastData& coast);
// Reads the bytes back; false, with a message in error and coast left empty, for anything that is
// not a whole file of this version.
bool DecodeShores(const uint8_t* data, size_t size, CoastData& coast, std::string& error);

// The same on files: the write is atomic; the read names the file in its message.
bool WriteShoreFile(const std::string& path, const CoastData& coast, std::string& error);
bool ReadShoreFile(const std::string& path, CoastData& coast, std::string& error);
