// The calculator's own texts and input descriptors, as they stand on screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen_texts {

// The node-1 line's dial-up number; the node-2 line repeats its area code.
inline constexpr std::string_view node_1_telephone = "(555) 555-0142";
// The first five characters, brackets included: "(555)".
inline constexpr std::string_view node_area_code = node_1_telephone.substr(0, 5);

// Each title line is padded with blanks to exactly 80 characters, the full width of a screen row;
// the asserts below hold all three to it.
inline constexpr std::string_view title_line_1 =
    "                This Program will Figure Out A Cube Root!                       ";
inline constexpr std::string_view title_line_2 =
    "        Written in Amber Logic 4.5 -- Front Header Done by Tobias Wrenley       ";
inline constexpr std::string_view title_line_3 =
    "This Program was Not Written by Tobias Wrenley! This was done by the AL Corp    ";
inline constexpr std::string_view empty = "";
inline constexpr std::string_view first_enter_wait = "< Press Enter to Continue >";
inline constexpr std::string_view value_prompt = "Enter a Value:";
// Ends in a blank because step 18 leaves the line open and step 20 prints the number right after
// it.
inline constexpr std::string_view result_label = "The cube root is ";
inline constexpr std::string_view second_enter_wait = "Press < Enter > Please";
inline constexpr std::string_view closing_line_1 = "Call the KelpiNOX BBS System at";
inline constexpr std::string_view node_1_line = "Node 1 - (555) 555-0142 - 9600 V32/V42BIS";
inline constexpr std::string_view node_2_line = "Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS";
inline constexpr std::string_view thanks_line_1 =
    "I would like to say thankz to the Amber Logic Corporation for their wonderful";
inline constexpr std::string_view thanks_line_2 = "programming language!";
// The farewell is in two parts because step 39 changes the colour between them; the first part
// does not end the line.
inline constexpr std::string_view farewell_first = "Bye now...Please Come Back Soon to ";
inline constexpr std::string_view farewell_second = "Quistellan!";

static_assert(title_line_1.size() == 80 && title_line_2.size() == 80 && title_line_3.size() == 80);
static_assert(node_1_line.size() == 41 && node_2_line.size() == 45);
// "Node 1 - " takes 9 characters and the number 14. The line spells the number out again, so this
// stops the build if only one of the two is changed.
static_assert(node_1_line.substr(9, 14) == node_1_telephone);
// Only the bracketed area code is compared, as the node 2 line has no full number.
static_assert(node_2_line.substr(9, 5) == node_area_code);

// byte_count (little-endian), flags, item type.
inline constexpr std::uint8_t text_with_question[] = {0x02, 0x00, 0x00, 0x03};
inline constexpr std::uint8_t double_without_question[] = {0x02, 0x00, 0x01, 0x08};

}  // namespace screen_texts
