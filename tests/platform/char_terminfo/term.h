// A terminfo header as some systems (macOS) have it: the name parameters
// `char*`, not `const char*`, and the capabilities' macros named like ordinary
// words. Declarations only: the files are compiled against it, never linked.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct term TERMINAL;
extern TERMINAL* cur_term;

int setupterm(char* term, int fd, int* error);
TERMINAL* set_curterm(TERMINAL* terminal);
int del_curterm(TERMINAL* terminal);
int tigetflag(char* capability);
int tigetnum(char* capability);
char* tigetstr(char* capability);

#ifdef __cplusplus
}
#endif

#define columns (cur_term_numbers()[0])
#define lines (cur_term_numbers()[2])
#define lines_of_memory (cur_term_numbers()[3])
