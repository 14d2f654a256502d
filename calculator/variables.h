// The calculator's variables: static, cleared at start-up, alive for the whole run.
#pragma once

#include <string>

struct CalculatorVariables {
    std::string reply;         // the line typed at both Enter waits; never read
    double tolerance = 0;      // the search's stop width
    double entered_value = 0;  // the value typed at the calculation screen
    double low = 0;            // the interval end that moves while the cube is too small
    double high = 0;           // the other end
    double midpoint = 0;       // the last pass's midpoint: the printed result
};

CalculatorVariables& calculator_variables();
void clear_calculator_variables();
