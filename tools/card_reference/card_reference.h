// The README's card reference, written from the card table: every card with
// its unit, the values it allows, what it gives and the process that reads
// it. The tool `card_reference` writes it into README.md between the two
// marker lines; a test fails when README.md's section differs from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view card_reference_begin =
    "<!-- card reference: written by tools/card_reference from src/input/card_table.cpp; edit the table, not "
    "these lines -->";
inline constexpr std::string_view card_reference_end = "<!-- end of the card reference -->";

// The section between the markers (the markers excluded), one table per
// reading process.
std::string card_reference_markdown();

// The text between the two markers of `readme`, or nothing when a marker is
// missing or they stand in the wrong order.
std::optional<std::string> readme_card_reference(const std::string& readme);

// `readme` with the text between its markers replaced by the reference, or
// nothing when a marker is missing.
std::optional<std::string> readme_with_card_reference(const std::string& readme);
