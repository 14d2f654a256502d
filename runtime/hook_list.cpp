/*
 * Keeps the hook lists and the undo stack as two file-wide objects, both of fixed size, so adding
 * a routine allocates nothing and a full table aborts.
 */
#include "runtime/hook_list.h"

#include <cstdlib>

namespace {
HookLists lists;
UndoStack undo;
}  // namespace

void HookList::add(void (*routine)()) {
    // The lists are filled from fixed tables at start-up; running out of room
    // is a build mistake, not a run-time condition.
    if (count == capacity)
        std::abort();
    routines[count++] = routine;
}

void HookList::run() const {
    for (std::size_t i = 0; i < count; ++i)
        if (routines[i])
            routines[i]();
}

HookLists& hook_lists() { return lists; }

UndoStack& undo_stack() { return undo; }

void push_undo(const char* what, void (*put_back)()) {
    if (undo.count == UndoStack::capacity)
        std::abort();
    undo.entries[undo.count++] = UndoEntry{what, put_back};
}

void undo_now(void (*put_back)()) {
    // Searches from the newest entry down; testing i before the decrement lets the unsigned index
    // stop at 0.
    for (std::size_t i = undo.count; i-- > 0;) {
        if (undo.entries[i].put_back != put_back)
            continue;
        for (std::size_t j = i + 1; j < undo.count; ++j)
            undo.entries[j - 1] = undo.entries[j];
        // The entry is gone before its routine runs, so a nested undo_all() cannot run it again.
        --undo.count;
        put_back();
        return;
    }
}

void undo_all() {
    while (undo.count > 0) {
        // Copied, because a push from inside the routine may reuse the slot.
        const UndoEntry entry = undo.entries[--undo.count];
        if (entry.put_back)
            entry.put_back();
    }
}

void reset_hook_lists() {
    lists = HookLists{};
    undo = UndoStack{};
}
