// CMyBitMap (not built yet: placeholders).
#include "map/CMyBitMap.h"

void CMyBitMap::LoadFromFile(const std::string&) {}
void CMyBitMap::SaveToFile(const std::string&) {}
void CMyBitMap::PutPixel(int, int, uint32_t) {}
