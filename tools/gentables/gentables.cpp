// Placeholder generator: writes sentinel-only tables.
#include <cstdio>
#include <cstring>
int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    FILE* out = std::fopen(argv[3], "w");
    if (!out) return 1;
    if (std::strcmp(argv[1], "hills") == 0)
        std::fprintf(out, "#include \"data/HillTable.h\"\nconst HillRecord g_Hills[] = {{0, {0}, 0, 0, 0, \"\", \"\", \"\", \"\"}};\n");
    else
        std::fprintf(out, "#include \"data/PlaceTable.h\"\nconst PlaceRecord g_Places[] = {{\"\", \"\", \"\"}};\n");
    std::fclose(out);
    return 0;
}
