// The backend's pipes (the self-pipe of a key wait, the key reader's
// controls): both ends close on exec, and optionally never block.
#pragma once

// Fills `ends` (read, write) and returns true; false, both ends -1, when the
// system gives no pipe. pipe2 where the system has it (found when the build is
// configured), else the portable form.
bool open_pipe(int (&ends)[2], bool nonblocking);

// pipe() and then each end's flags, for systems without pipe2 (macOS). Not
// atomic against a fork in another thread, which this program never makes
// while it opens its pipes.
bool open_pipe_portably(int (&ends)[2], bool nonblocking);
