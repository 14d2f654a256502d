// Rebuilds the powers-of-ten table with exact integer arithmetic and checks
// the compiled one against it.
//   build/power_table          check; exit code 1 if any row differs
//   build/power_table --print  write the rows as they stand in the source
#include <cstdio>
#include <cstring>

#include "tools/power_table_generator.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--print") == 0) {
        print_power_table(stdout);
        return 0;
    }
    int differences = check_power_table(stderr);
    if (differences != 0) {
        std::fprintf(stderr, "power_table: %d of %zu rows differ\n", differences,
                     power_table_exponents().size());
        return 1;
    }
    std::printf("power_table: all %zu rows agree\n", power_table_exponents().size());
    return 0;
}
