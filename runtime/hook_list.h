// The run time's lists of routines, and the record of what start-up changed.
#pragma once

#include <cstddef>

// A count followed by that many routines, run first to last. A slot that no
// piece of the run time filled holds nullptr and does nothing.
struct HookList {
    static constexpr std::size_t capacity = 12;
    std::size_t count = 0;
    void (*routines[capacity])() = {};

    // Appends a routine (nullptr keeps the slot empty).
    void add(void (*routine)());
    void run() const;
};

struct HookLists {
    HookList start;             // start-up's own steps, once the floating-point support runs
    HookList reinitialisation;  // right after the start list
    HookList end;               // first on every end (the calculator enters nothing here)
    HookList termination;       // at process exit, unless start-up failed
    HookList error;             // run by the error core before its report
};

HookLists& hook_lists();

// Every change start-up makes to the process's surroundings (handlers,
// signal dispositions, the terminal, the floating-point support) is pushed
// here as it is made, with the routine that puts it back. The end road pops
// them all, newest first: what was changed by then, and nothing else.
struct UndoEntry {
    const char* what = "";  // names the change, for tests and failures
    void (*put_back)() = nullptr;
};

struct UndoStack {
    static constexpr std::size_t capacity = 16;
    std::size_t count = 0;
    UndoEntry entries[capacity] = {};
};

UndoStack& undo_stack();
void push_undo(const char* what, void (*put_back)());
// Takes the newest entry with this put-back off the stack and runs it now, so
// that a change goes back ahead of its turn; nothing when there is none.
void undo_now(void (*put_back)());
// Pops and runs every entry, newest first. Each entry leaves the stack before
// it runs, so a way out taken from inside an undo never runs it twice.
void undo_all();

void reset_hook_lists();  // empty lists, empty undo stack
