// The bisection that finds the cube root of the entered value.
#pragma once

#include "arithmetic/extended.h"
#include "calculator/variables.h"

// Runs the search on the variables: low and high as set before it, the result
// left in midpoint. poll runs five times in every pass (the Break poll).
void search_cube_root(CalculatorVariables& variables, const SearchPoll& poll);
