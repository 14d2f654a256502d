/*
 * Finds the known start-up queries in a stream of received bytes and builds the replies in the
 * order the queries came. It resumes from the caller's offset, so repeated calls on a growing
 * buffer answer each query once.
 */
#include "tests/support/terminal_answers.h"

std::string terminal_answers(std::string_view received, std::size_t& answered, bool tmux,
                             bool synchronized_updates) {
    struct Query {
        std::string_view asked, answer;
    };
    const Query queries[] = {
        {"\x1b[6n", "\x1b[1;1R"},
        {"\x1b[>c", tmux ? "\x1b[>84;0;0c" : ""},
        {"\x1b[?2026$p", synchronized_updates ? "\x1b[?2026;2$y"
                         : tmux               ? ""
                                              : "\x1b[?2026;0$y"},
        {"\x1b[c", "\x1b[?62;22c"},
    };
    std::string answers;
    for (;;) {
        const Query* next = nullptr;
        std::size_t next_at = std::string_view::npos;
        for (const Query& q : queries) {
            const std::size_t at = received.find(q.asked, answered);
            // Being strictly less also rejects npos, so next stays null once no query is left.
            if (at < next_at) {
                next_at = at;
                next = &q;
            }
        }
        if (next == nullptr)
            return answers;
        answers += next->answer;
        answered = next_at + next->asked.size();
    }
}
