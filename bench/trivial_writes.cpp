// The one-line program's line in as many writes as the scripted run makes
// (WRITES, given when it is built): beside the one-line program, what those
// writes into a pipe cost by themselves.
#include <iostream>

#include <unistd.h>

#ifndef WRITES
#define WRITES 41
#endif

int main() {
    std::cout << "";  // the C++ streams set up, as in the one-line program
    constexpr char line[] = "Bye now...Please Come Back Soon to Quistellan!\n";
    for (int i = 0; i < WRITES; ++i)
        if (::write(1, line, sizeof line - 1) < 0)
            return 1;
}
