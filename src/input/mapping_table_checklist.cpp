// The checklist of the mapping table file: which tables a run can read.
#include <array>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>

#include "input/text_reader.h"
#include "input/mapping_table_file.h"
#include "input/mapping_tables.h"
#include "base/run_record.h"

namespace {

struct checklist_row {
  const char* label;
  int card;
};

// Entries 1 to 30 of input_record::mapping_table_presence, in checklist order.
constexpr checklist_row checklist[] = {
    {"Roughness", mapping_card_roughness},
    {"Interception", mapping_card_interception},
    {"Retention", mapping_card_retention},
    {"G&A Infiltration", mapping_card_green_ampt},
    {"G&A Soil Moisture", mapping_card_green_ampt_moisture},
    {"Richards Havercamp", mapping_card_richards_havercamp},
    {"Richards Brooks", mapping_card_richards_brooks},
    {"Evapotranspiration", mapping_card_evapotranspiration},
    {"Sediments", mapping_card_sediments},
    {"Sediment Erosion Properties", mapping_card_soil_erosion},
    {"Contaminants", mapping_card_contaminant_transport},
    {"Wetlands", mapping_card_wetland_properties},
    {"Overland Boundary", mapping_card_overland_boundary},
    {"Groundwater Wells", mapping_card_well_table},
    {"Groundwater", mapping_card_groundwater},
    {"Groundwater Boundary", mapping_card_groundwater_boundary},
    {"Area Reduction", mapping_card_area_reduction},
    {"VOK Nitrogen", mapping_card_vok_n},
    {"VOK Phosphorus", mapping_card_vok_p},
    {"VOK Other", mapping_card_vok_oth},
    {"VOK Carbon", mapping_card_vok_c},
    {"VOK Dispersion", mapping_card_dispersion},
    {"VOK Soil Carbon", mapping_card_vok_soil_c},
    {"VOK Soil Nitrogen", mapping_card_vok_soil_n},
    {"VOK Soil Phosphorus", mapping_card_vok_soil_p},
    {"VOK Groundwater Nitrogen", mapping_card_vok_gw_n},
    {"VOK Groundwater Phosphorus", mapping_card_vok_gw_p},
    {"VOK Groundwater Other", mapping_card_vok_gw_oth},
    {"VOK Soil Km", mapping_card_vok_soil_km},
    {"VOK Soil Koc", mapping_card_vok_soil_koc},
};
static_assert(std::size(checklist) == 30);

// Labels are padded with dots to 35 characters.
constexpr std::size_t label_width = 35;

void print_line(const std::string& text) {
  if (run_record.msg_process == 0) output_printf("%s", text.c_str());
}

// The flag of a table with its own count line directly after the card line
// (SEDIMENTS with NUM_SED, CONTAMINANT_TRANSPORT with NUM_CONTAM).
int flag_with_count_line(mapping_file& file, int card, int count_card) {
  const table_location loc = locate_table(file, card);
  if (!loc.card_found) return 0;
  std::string line;
  if (next_mapping_line(file, line) && mapping_card_id(line) == count_card) {
    // A count that is no whole number marks the table present, so that its
    // reader refuses it, naming the line.
    std::string word, token;
    next_token(line, word);
    int count = 0;
    const int got = next_whole(line, count, token);
    return got < 0 || (got == 1 && count > 0) ? 1 : 0;
  }
  // Another line follows: a contaminant block counts as present, a sediment
  // card only when it names a declared index map.
  return card == mapping_card_contaminant_transport ? 1 : (loc.map_declared ? 1 : 0);
}

// A table card line that reads as one but names no table of the format (a
// keyword misspelt): a keyword in capitals, then a quoted index map name.
bool looks_like_a_table_card(const std::string& line) {
  std::string rest = line, word;
  if (next_token(rest, word) != 1 || word.size() < 2 || !std::isupper(static_cast<unsigned char>(word[0])))
    return false;
  for (const char c : word)
    if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
      return false;
  const std::size_t at = rest.find_first_not_of(" \t");
  return at != std::string::npos && rest[at] == '"';
}

// The tables whose card line names no index map of its own.
bool table_without_index_map(int card) {
  return card == mapping_card_sediments || card == mapping_card_contaminant_transport ||
         card == mapping_card_time_series_index || mapping_values_per_row(card) == 0;
}

// The file's own faults, which would otherwise be met only as a table found
// missing, far from its cause: a file that does not begin with its header
// on line 1 (an empty file, blank lines before it), a keyword misspelt, a
// table's card line naming without its quotes an index map its INDEX_MAP
// line declares in quotes, and a table given twice, which would be read from its
// first card line alone and the second passed over without a word. Refused
// naming the line (false).
bool tables_given_once(const std::string& file_name) {
  mapping_file file;
  if (!open_mapping_file(file, file_name)) return true;
  std::string line;
  bool once = true;
  if (!next_mapping_line(file, line))
    once = refuse_line(file, 1, format_text("the file is empty; a mapping table begins with %s on line 1",
                                            std::string(mapping_table_header).c_str()));
  else if (line.compare(0, mapping_table_header.size(), mapping_table_header) != 0)
    once = refuse_line(file, file.line_number,
                       format_text("the file begins with %s; a mapping table begins with %s on line 1",
                                   value_text(line).empty() ? "a blank line" : quoted_value(value_text(line)).c_str(),
                                   std::string(mapping_table_header).c_str()));
  if (once) {
    const std::vector<index_map_entry> declared = index_map_declarations(file_name);
    std::array<int, 33> first_line{};  // by table card 1 to 32
    while (once && next_mapping_line(file, line)) {
      const int card = mapping_card_id(line);
      if (card == mapping_card_none && looks_like_a_table_card(line)) {
        std::string rest = line, word;
        next_token(rest, word);
        once = refuse_line(file, file.line_number,
                           quoted_value(word) + " is no table of the mapping table's format (a keyword misspelt?)");
        continue;
      }
      if (card < 1 || card >= static_cast<int>(first_line.size())) continue;
      const std::string map_name = card_map_name(line);
      if (!table_without_index_map(card) && find_declared_map(declared, map_name) == nullptr &&
          find_declared_map(declared, "\"" + map_name + "\"") != nullptr) {
        once = refuse_line(file, file.line_number,
                           format_text("the %s table names the index map %s, which no INDEX_MAP line declares; its "
                                       "INDEX_MAP line declares it in double quotes, as the table must name it",
                                       mapping_card_text(card).c_str(), quoted_value(map_name).c_str()));
        continue;
      }
      int& first = first_line[static_cast<std::size_t>(card)];
      if (first == 0)
        first = file.line_number;
      else
        once = refuse_line(file, file.line_number,
                           format_text("a second %s table (the first begins on line %d); each table stands once in "
                                       "the file",
                                       mapping_card_text(card).c_str(), first));
    }
  }
  close_mapping_file(file);
  return once;
}

}  // namespace

void mapping_table_present(int& flag, int card, const std::string& file_name, const std::string& label) {
  flag = 0;
  mapping_file file;
  if (open_mapping_file(file, file_name)) {
    if (card == mapping_card_sediments) {
      flag = flag_with_count_line(file, card, mapping_card_num_sed);
    } else if (card == mapping_card_contaminant_transport) {
      flag = flag_with_count_line(file, card, mapping_card_num_contam);
    } else {
      std::string map_file;
      if (find_table_index_map(file, card, map_file)) {
        file_handle map;
        if (open_file_handle(map, map_file, "r")) {
          flag = 1;
          close_file_handle(map);
        }
      }
    }
    close_mapping_file(file);
  }
  std::string text = "  " + label;
  if (label.size() < label_width) text.append(label_width - label.size(), '.');
  text += flag ? "Y\n" : "N\n";
  print_line(text);
}

int checklist_table_card(int entry) {
  return entry >= 1 && entry <= static_cast<int>(std::size(checklist)) ? checklist[entry - 1].card : 0;
}

std::string missing_table_reason(const std::string& file_name, int card) {
  mapping_file file;
  if (!open_mapping_file(file, file_name)) return "cannot be opened";
  const table_location loc = locate_table(file, card);
  const std::string table = mapping_card_text(card);
  std::string why;
  if (!loc.header_ok) {
    why = format_text("does not begin with %s", std::string(mapping_table_header).c_str());
  } else if (!loc.card_found) {
    // The locator read to the end: the line count is the file's.
    why = format_text("has no %s table: its %d line%s end%s before one (a file cut short, or the table left out?)",
                      table.c_str(), file.line_number, file.line_number == 1 ? "" : "s",
                      file.line_number == 1 ? "s" : "");
  } else if (!loc.map_declared) {
    why = format_text("names on line %d, for its %s table, the index map %s, which no INDEX_MAP line declares",
                      loc.card_line, table.c_str(), quoted_value(loc.map_name).c_str());
  } else {
    file_handle map;
    if (open_file_handle(map, loc.map_file, "r"))
      close_file_handle(map);
    else
      why = format_text("takes the ids of its %s table (line %d) from the index map file %s, which cannot be opened",
                        table.c_str(), loc.card_line, loc.map_file.c_str());
  }
  close_mapping_file(file);
  return why;
}

void check_mapping_tables(const std::string& file_name, std::array<int, 31>& presence) {
  file_handle probe;
  if (!open_file_handle(probe, file_name, "r")) {
    report_code(err_mapping_table_open, {}, file_name);
    return;
  }
  close_file_handle(probe);
  if (!tables_given_once(file_name)) return;
  print_line("\nChecking 2D grid mapping tables...\n");
  for (std::size_t i = 0; i < std::size(checklist); ++i)
    mapping_table_present(presence[i + 1], checklist[i].card, file_name, checklist[i].label);
}
