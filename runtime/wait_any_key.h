// The key wait at the end of a run on the console.
#pragma once

// Writes "Hit any key to return to system" and waits for a key; does nothing
// while standard input or output is redirected.
void wait_any_key();
