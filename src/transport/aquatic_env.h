// The aquatic environment file of the nutrient module (card aq_env): a table
// of 52 parameters per environment id, the overland index map that gives
// every cell its id and the name of the stream index map.
//
// Layout: line 1 begins with "AQUATIC_ENV_VOK10"; lines that begin with
// OV_MAP, ST_MAP (each followed by a file name) and NUM_IDS (followed by the
// id count) may stand anywhere before the records; the line after NUM_IDS is
// a heading; then, to the end of the file, id records: an id line, then a
// line beginning with DEFAULT (the row stays zero) or ten value lines that
// fill the row's slots in the order of aq_env_value_lines.
#pragma once

#include <string>
#include <vector>

#include "transport/vok_parts.h"

struct input_view;

inline constexpr const char* aq_env_header = "AQUATIC_ENV_VOK10";
// Largest id count: ids are read from an index map, whose ids end there.
inline constexpr int aq_env_max_ids = 10000;

// The slots each of the ten value lines of a record fills, in order; -1 ends a line.
inline constexpr int aq_env_value_lines[10][8] = {
    {0, 2, 4, 6, 8, 10, 12, -1},  {1, 3, 5, 7, 9, 11, 13, -1},  {14, 16, 18, 20, -1},  {15, 17, 19, 21, -1},
    {22, 24, 26, 28, -1},         {23, 25, 27, 29, -1},         {30, 32, 34, 36, 38, 40, 42, -1},
    {31, 33, 35, 37, 39, 41, 43, -1}, {44, 45, 46, 47, -1},     {48, 49, 50, 51, -1},
};

// True when the first line begins with the header.
bool check_aq_env_header(const std::vector<std::string>& lines);
// Reads from the first line until two map lines have been met or the lines
// end; each OV_MAP or ST_MAP line sets its name. Returns the map lines met.
int read_aq_env_map_names(const std::vector<std::string>& lines, aquatic_env& env);
// Index of the first NUM_IDS line, or -1; the count goes to env.NUM_IDS.
int read_aq_env_num_ids(const std::vector<std::string>& lines, aquatic_env& env);
// Sizes the table to NUM_IDS + 1 zero rows and reads the id records from line
// `first` (0-based) to the end. Returns true when every record was taken;
// false after storing `err_aq_env_id_over` (an id above NUM_IDS), or `own_message_code` with its own message
// naming the file and line (an id below 1, a record that ends after its id
// line, a value line short of its values or with one that is not a number);
// the table ends there.
bool read_aq_env_table(const std::vector<std::string>& lines, int first, aquatic_env& env);

// The overland index map the file names on its OV_MAP line, which the run
// reads at set-up; empty when the file does not open, lacks the header or
// names none. Reports nothing.
std::string aq_env_overland_map(const std::string& file_name);

// Reads the whole file into env and the overland map into env.cell_ids over
// the grid's cells (the shared map reader, through t); failures store codes
// `err_aq_env_open`, `_header`, `_id_over`, `_map_open` or `own_message_code` as the
// reader of the maps does.
void read_aquatic_env(aquatic_env& env, const input_view& t);
