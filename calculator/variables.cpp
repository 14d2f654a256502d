/*
 * Holds the single static set of variables that all steps share.
 */
#include "calculator/variables.h"

namespace {
CalculatorVariables variables;
}

CalculatorVariables& calculator_variables() { return variables; }
void clear_calculator_variables() { variables = CalculatorVariables{}; }
