// Placeholder until the calculator lands.
#include "runtime/module_header.h"

const ModuleHeader& calculator_module() {
    static const ModuleHeader header{{'T', 'O', 'R', 'V', 'A', 'N', 'E', 'X'}, 1, 0, 0, [] {}, {}};
    return header;
}
