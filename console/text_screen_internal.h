// Pieces of the text screen shared by its source files; not for other callers.
#pragma once

// Performs the take-over once, before the first drawing operation: the
// scheduled mode switch, the scheduled scroll, the palette.
void take_over_screen();

// Rewrites the label row in the current attribute; the output position stays.
void draw_label_row();

// Places the display cursor on the output position (column width while a
// wrap is owed) and hides it if it was shown.
void follow_output_position();

// Fills the text window with blanks in the current attribute.
void blank_window();
