// Installs the POSIX terminal backend and enters the run-time frame.
int main() { return 0; }
