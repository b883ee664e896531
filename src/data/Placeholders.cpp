// Hill table operations (not built yet: placeholders so that everything links).
#include "data/HillDescriptions.h"
#include "data/HillTable.h"

int32_t g_SquareFirstHill[kSquareCells] = {};
void BuildSquareIndex() {}
void BuildSquareIndex(const HillRecord*, int32_t[kSquareCells]) {}
std::string DescribeHillsNear(const char*, int, int, const std::vector<int32_t>*) { return {}; }
std::string HillResultLine(int) { return {}; }
void AddHillToResults(int, ResultsList&) {}
