// What this build cannot do yet. A project card or run mode whose process is
// still missing stops the run at set-up with "not available in this build:
// NAME", before any output file is written, rather than running without it.
// The table is the one place that lists them: a process that gets built
// takes its row out. The README's "Not yet" section lists the same names.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct model_state;

// One process that is not built, with the cards (keywords in upper case),
// card values ("MAP_TYPE 4", refused where the card's value is read) and
// command-line flags ("-c") that ask for it.
struct not_built_process {
  std::string_view process;
  std::span<const std::string_view> names;
};

std::span<const not_built_process> not_built_table();

// The process of a card keyword (any case) or a flag; null when it is built.
const not_built_process* find_not_built(std::string_view name);

// The refusal line of one name: "not available in this build: NAME\n".
std::string not_built_message(std::string_view name);

// Prints the refusal line of every given name that is not built (each name
// once, in the order given) and returns how many there were.
int refuse_not_built(const std::vector<std::string>& names);

// Right after the project file is read: when a card of the project asks for
// a process that is not built, names it, stores the stop with its own
// message and returns true.
bool refuse_not_built_cards(model_state& ms);
