// The per-square index of a hill table: where each 100 km square's run of records begins.
#include "data/HillTable.h"

void BuildSquareIndex(const HillRecord* hills, int32_t firstHill[kSquareCells])
{
    for (int i = 0; i < kSquareCells; ++i)
        firstHill[i] = 0;
    // The current run's letter pair; at the start it matches no square.
    char run[3] = {'\0', '\0', '\0'};
    for (int32_t index = 0; hills[index].number != 0; ++index) {
        const char* ref = hills[index].gridRef6;
        if (ref[0] == run[0] && ref[0] != '\0' && ref[1] == run[1])
            continue;
        run[0] = ref[0];
        run[1] = ref[0] != '\0' ? ref[1] : '\0';
        const int cell = FindSquare(run);
        if (cell >= 0)
            firstHill[cell] = index;
    }
}
