// The project file: the header line "TORVAPROJECT" (or "VELD2DPROJECT"),
// then one card per line. Reading it fills the three card records; a few
// cards act the moment they are read (series and replacement files, folders,
// thread count, nutrient container, quiet switch, XY boundary inputs).
#pragma once

#include <string>
#include <string_view>

#include "input/project_folder.h"
#include "base/cards.h"

// Reads the project file into the three records. When the file cannot be
// opened, sets general.project_not_opened and leaves the records untouched;
// a missing or wrong header reports `own_message_code` at once and leaves them
// untouched too. Otherwise the records are cleared, the card defaults stored
// and the cards read in file order; a card that fails stores its code in
// error_record and ends the reading.
void read_project_file(std::string_view path, project_cards& project, general_cards& general,
                       precip_cards& precip);

// True when the project file at `path` gives the card SUPER_QUIET: a run of
// it prints nothing but errors, from its first line on, before the cards are
// read. False for a file that cannot be read.
bool project_file_asks_super_quiet(const std::string& path);

// Says, on the console and in the summary, every card the project file gave
// twice (the pairs read_project_file kept in the project record): a repeat
// with the same value as a warning; a card that is not a list given with two
// values refuses the run, with own_message_code and the stop flag stored.
// True when refused.
bool report_repeated_cards(const project_cards& project);

// Says, on the console, every card given that the run keeps but no process
// uses where its user would expect one to (card_unused in the card table):
// once per card, and each sentence into `said` for the summary's warnings.
void warn_unused_cards(const project_cards& project, std::vector<std::string>& said);
