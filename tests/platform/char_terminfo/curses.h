// A curses header as some systems (macOS) have it, for the build check of the
// files that call terminfo: only what they use, declared the older way.
#pragma once

#define OK (0)
#define ERR (-1)
