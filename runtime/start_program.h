// The process entry of the run-time frame.
#pragma once

[[noreturn]] void start_program();
