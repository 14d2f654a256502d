// The yardstick for the start-up figures: a C++ program that prints one line.
#include <iostream>

int main() { std::cout << "Bye now...Please Come Back Soon to Quistellan!\n"; }
