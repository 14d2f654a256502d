// The fatal start-up messages ("R6000", "R6002", "R6003").
#pragma once

// Writes "run-time error " and the message of the number, then ends with exit
// code 255 through take_fatal_end_road().
[[noreturn]] void fatal_error(int number);
