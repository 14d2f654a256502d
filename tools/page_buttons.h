// The web page's buttons that send keys, and the PC keys each one sends, as
// the scripted runs name them: for the tools and tests that press a button
// where the page's own script is not running.
#pragma once

struct PageButton {
    const char* id;    // the button's CSS selector
    const char* keys;  // the keys it sends, as a step names them
};

inline constexpr PageButton page_buttons[] = {
    {"#key-break", "Control+Pause"},
    {"#key-pause", "Pause"},
    {"#key-prtsc", "Control+PrintScreen"},
    {"#key-ctrl-t", "Control+t"},
};
