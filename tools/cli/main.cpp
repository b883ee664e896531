// brackwold-cli: placeholder.
#include <cstdio>
int main() { std::puts("brackwold-cli"); return 0; }
