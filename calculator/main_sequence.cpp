#include "calculator/main_sequence.h"

#include <cstdint>
#include <span>

#include "calculator/cube_root.h"
#include "calculator/screen_texts.h"
#include "calculator/variables.h"
#include "console/input_values.h"
#include "console/print.h"
#include "console/text_screen.h"
#include "runtime/break_poll.h"
#include "runtime/call_site.h"
#include "runtime/end_road.h"
#include "runtime/faults.h"
#include "runtime/module_header.h"
#include "runtime/startup_record.h"

namespace {

using namespace screen_texts;

// The running step, counted from 1 as in the table's margin; main_sequence sets it before the
// step's poll and action, and at() reads it.
int current_step = 0;

// Where the return point of each call into the run time lies within its
// step's code. A report names the step by it, so the places are part of
// what the program shows and stay as they are.
enum class CallPlace : std::uint16_t {
    step_poll = 1,          // the Break poll before a marked step
    sole_call = 3,          // clear_screen, end_program: a step of one call and no argument
    print_or_colour = 6,    // print_text, print_number, set_color
    input = 7,              // input_values
    search_poll = 9,        // the Break polls within the search
    store = 12,             // store_input_text, store_input_double
    end_of_input = 15,      // end_input
    arithmetic_check = 18,  // the check of the search's floating-point marks
};

// Marks the return point of the next call into the run time: the step's own
// offset plus the call's place within the step.
void at(CallPlace place) {
    set_call_site(CallSite{calculator_code_segment,
                           static_cast<std::uint16_t>(step_code_offset(current_step) +
                                                      static_cast<std::uint16_t>(place))});
}

void show(std::string_view text, bool end_line) {
    at(CallPlace::print_or_colour);
    print_text(text, end_line);
}

void colour(std::optional<int> foreground, std::optional<int> background = std::nullopt) {
    at(CallPlace::print_or_colour);
    set_color(foreground, background);
}

void clear() {
    at(CallPlace::sole_call);
    clear_screen();
}

// One input of one item: the prompt and its line, the store of the item the
// line gave, the end of the input.
template <typename Store>
void input(std::string_view prompt, InputDescriptor descriptor, Store store) {
    at(CallPlace::input);
    input_values(prompt, descriptor);
    at(CallPlace::store);
    store();
    at(CallPlace::end_of_input);
    end_input();
}

void input_text(std::string_view prompt) {
    input(prompt, InputDescriptor{text_with_question},
          [] { store_input_text(calculator_variables().reply, 0); });
}

void input_double(std::string_view prompt) {
    input(prompt, InputDescriptor{double_without_question},
          [] { store_input_double(calculator_variables().entered_value); });
}

// The actions are lambdas without captures, which convert to plain function pointers; that lets
// the whole table be a constant. A capture would break this.
struct Step {
    bool poll;  // the Break poll runs before the step
    void (*action)();
};

// clang-format off
constexpr Step steps[] = {
    {true,  [] { clear(); }},                                                  // 1
    {true,  [] { colour(15, 1); }},                                           // 2: white on blue
    {true,  [] { show(title_line_1, true); }},                                 // 3
    {true,  [] { show(title_line_2, true); }},                                 // 4
    {true,  [] { show(title_line_3, true); }},                                 // 5
    {true,  [] { colour(15); }},                                              // 6
    {true,  [] { colour(15, 0); }},                                           // 7: white on black
    {true,  [] { show(empty, true); }},                                        // 8
    {true,  [] { input_text(first_enter_wait); }},                             // 9
    {true,  [] {}},                                                            // 10: line 1 begins here
    {true,  [] { calculator_variables().tolerance = 1E-07; }},                 // 11
    {true,  [] { clear(); }},                                                  // 12
    {true,  [] { colour(12); }},                                              // 13: light red
    {false, [] { input_double(value_prompt); }},                               // 14
    {true,  [] {                                                               // 15
         calculator_variables().low = 0;
         calculator_variables().high = calculator_variables().entered_value;
     }},
    {true,  search_step},                                                      // 16
    {true,  [] { colour(30); }},                                              // 17: yellow, blinking
    {true,  [] { show(result_label, false); }},                                // 18
    {false, [] { colour(15); }},                                              // 19
    {false, [] {                                                               // 20
         at(CallPlace::print_or_colour);
         print_number(calculator_variables().midpoint, true);
     }},
    {true,  [] { show(second_enter_wait, false); }},                           // 21
    {false, [] { input_text(empty); }},                                        // 22
    {true,  [] { clear(); }},                                                  // 23
    {true,  [] { colour(3); }},                                               // 24: cyan
    {false, [] { show(closing_line_1, true); }},                               // 25
    {true,  [] { show(node_1_line, true); }},                                  // 26
    {true,  [] { show(node_2_line, true); }},                                  // 27
    {true,  [] { show(empty, true); }},                                        // 28
    {true,  [] { colour(15); }},                                              // 29
    {true,  [] { show(thanks_line_1, true); }},                                // 30
    {true,  [] { show(thanks_line_2, true); }},                                // 31
    {true,  [] { show(empty, true); }},                                        // 32
    {true,  [] { colour(5); }},                                               // 33: magenta
    {true,  [] { show(empty, true); }},                                        // 34
    {true,  [] { show(empty, true); }},                                        // 35
    {true,  [] { show(empty, true); }},                                        // 36
    {true,  [] { show(empty, true); }},                                        // 37
    {true,  [] { show(farewell_first, false); }},                              // 38
    {false, [] { colour(15); }},                                              // 39
    {false, [] { show(farewell_second, true); }},                              // 40
    {true,  [] { at(CallPlace::sole_call); end_program(); }},                  // 41
};
// clang-format on
static_assert(std::size(steps) == 41);

constexpr LineEntry line_table[] = {
    {step_code_offset(10), 1},  // line 1 begins at step 10
    {0, 0},
};

}  // namespace

void search_step() {
    current_step = 16;  // the benchmarks enter it outside the sequence
    // The search's polls all report from one call site, set once before it
    // (nothing in the search sets another): a call per poll would cost the
    // pass more than its arithmetic. The poll itself runs in line.
    at(CallPlace::search_poll);
    search_cube_root(calculator_variables(), SearchPoll{&break_pending_mark(), take_pending_break});
    // The search's arithmetic is trapped like any other: a mark it left
    // becomes its run-time error here.
    at(CallPlace::arithmetic_check);
    check_floating_point();
}

// The header is built on the first call and lives until the program ends, so the pointer kept in
// the start-up record stays valid.
const ModuleHeader& calculator_module() {
    static const ModuleHeader header{
        {'T', 'O', 'R', 'V', 'A', 'N', 'E', 'X'},
        0x0001,  // poll for Break at the marked steps
        0,       // every variable is static: no frame
        sizeof(CalculatorVariables),
        clear_calculator_variables,
        line_table,
    };
    return header;
}

void install_calculator() {
    StartupRecord& record = startup_record();
    record.module = &calculator_module();
    record.enter_program = main_sequence;
}

[[noreturn]] void main_sequence() {
    for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
        current_step = i + 1;
        if (steps[i].poll) {
            at(CallPlace::step_poll);
            poll_break();
        }
        steps[i].action();
    }
    // The last step ends the program; nothing follows it.
    end_program();
}
