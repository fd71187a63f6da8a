// The CONTAMINANT_TRANSPORT block: one table and index map per constituent.
//
//   CONTAMINANT_TRANSPORT
//   NUM_CONTAM n
//   then n times:
//   "description" "map name" "output file"
//   PRECIP_CONC value
//   PARTITION value
//   NUM_IDS count, a column header and rows of 8 values
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "input/mapping_table_assign.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_limits.h"
#include "input/mapping_table_special.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "input/input_view.h"
#include "base/run_record.h"

namespace {

constexpr std::size_t description_width = 35;

// The ranges of a constituent's values. A concentration reaches at most that
// of the pure substance in water (1e6 g/m3); the bounds of the rates and
// coefficients leave room for every substance in use.
constexpr column_limit precip_conc_limit{"PRECIP_CONC (the concentration in rain)", 0.0, 1e6, "g/m3"};
constexpr column_limit partition_limit{"PARTITION (the water-soil partition coefficient)", 0.0, 1e9, "L/kg"};
constexpr column_limit row_limits[] = {
    {"the dispersion coefficient", 0.0, 1e4, "m2/s"},
    {"the decay coefficient", 0.0, 1e4, "per day"},
    {"the uptake rate", 0.0, 1e4, "per day"},
    {"the land mass", 0.0, 1e9, "kg (mg/kg with soil transport)"},
    {"the groundwater concentration", 0.0, 1e6, "g/m3"},
    {"the overland concentration", 0.0, 1e6, "g/m3"},
    {"the partition coefficient", 0.0, 1e9, "L/kg"},
    {"the maximum concentration", 0.0, 1e6, "g/m3"},
};

void print_console(const std::string& text) {
  if (run_record.msg_process == 0) output_printf("%s", text.c_str());
}

// The value of a keyword line (PRECIP_CONC, PARTITION) read as the next line:
// keyword_missing when the line is not one, which is then left for the next
// read (`found` says what stands there); keyword_bad after the refusal of a
// line that does not hold one number alone (a value left out is no 0).
enum keyword_read { keyword_missing, keyword_read_ok, keyword_bad };
keyword_read read_keyword_value(mapping_file& file, int card, int i, const std::string& description,
                                const column_limit& limit, double& value, std::string& found) {
  std::string line;
  if (!next_mapping_line(file, line)) {
    found = "the end of the file";
    return keyword_missing;
  }
  if (mapping_card_id(line) != card) {
    found = quoted_value(line);
    unread_mapping_line(file, std::move(line));
    return keyword_missing;
  }
  std::string keyword;
  next_token(line, keyword);
  const std::string values = value_text(line);
  value = 0.0;
  std::string token;
  const int got = next_real(line, value, token);
  std::string why;
  if (got == 0)
    why = "gives no " + keyword + " value; it must be a number";
  else if (got < 0)
    why = "gives " + keyword + " " + quoted_value(token) + "; it must be a number";
  else if (!nothing_after(line, false))
    why = "gives " + keyword + " " + quoted_value(values) + "; it takes one number, and " +
          quoted_value(value_text(line)) + " follows it";
  else if (!within_limit(limit, value))
    why = "gives " + keyword + format_text(" %g; ", value) + limit.field + " is " + limit_range_text(limit);
  if (why.empty()) return keyword_read_ok;
  value = 0.0;
  print_message(summary_log, reader_text(reader_msg::mapping_line_refused,
                                         {file.name, std::to_string(file.line_number),
                                          format_text("contaminant %d (\"%s\") ", i, description.c_str()) + why}));
  report_code(err_contaminant_tables);
  return keyword_bad;
}

// Why the line of a constituent is not its three quoted fields (description,
// index map name, output file name) and nothing else; empty when it is.
std::string constituent_line_fault(const std::string& line) {
  int fields = 0;
  bool inside = false;
  for (const char c : line) {
    if (c == '"') {
      inside = !inside;
      if (!inside) ++fields;
    } else if (!inside && c != ' ' && c != '\t') {
      return "holds text outside the double quotes";
    }
  }
  if (inside || fields != 3) return format_text("holds %d closed double-quoted fields", fields);
  return {};
}

// True when the next line is a line of `card`; it is given back either way.
// Otherwise `found` says what stands there, for the refusal.
bool card_line_follows(mapping_file& file, int card, std::string& found) {
  std::string line;
  if (!next_mapping_line(file, line)) {
    found = "the end of the file";
    return false;
  }
  const bool is = mapping_card_id(line) == card;
  if (!is) found = quoted_value(line);
  unread_mapping_line(file, std::move(line));
  return is;
}

// A table cut short (its count line missing) would run with fewer
// constituents or rows than written: it is refused naming the line.
bool refuse_missing_count(const mapping_file& file, const std::string& what, const std::string& found) {
  return refuse(
      reader_text(reader_msg::mapping_line_missing, {file.name, std::to_string(file.line_number + 1), what, found}));
}

bool outputs_given(const contaminant_outputs& out) {
  for (const safe_array_2d<double>* a : out.cell_arrays)
    if (a == nullptr) return false;
  return out.precip_conc != nullptr && out.water_soil_partition_coef != nullptr && out.descriptions != nullptr &&
         out.output_names != nullptr && out.constituent_count != nullptr;
}

// Reads the table and index map of one constituent into rows `row` of the
// cell arrays; with no map file the table is only passed over. Returns false after a reported failure.
bool read_constituent_table(const input_view& v, mapping_file& file, const std::string& map_file,
                            const std::array<int, 8>& row, const contaminant_outputs& out) {
  if (std::string found; !card_line_follows(file, mapping_card_num_ids, found))
    return refuse_missing_count(file, "the table of a constituent of CONTAMINANT_TRANSPORT needs its NUM_IDS line here",
                                found);
  const int count = read_num_ids(file);
  if (count == count_refused) return false;
  if (count <= 0) {
    if (!map_file.empty()) print_console("no entries found (NUM_IDS is 0)\n");
    return true;
  }
  if (!skip_table_header(file)) return false;
  table_rows rows;
  if (!read_table_rows(file, mapping_card_contaminant_transport, count, 8, rows) ||
      !check_row_limits(file.name, mapping_card_text(mapping_card_contaminant_transport), rows, 1, row_limits))
    return false;
  if (map_file.empty()) return true;  // an undeclared map: the table is passed over
  array2d<int> index_data;
  file_handle map;
  if (!open_file_handle(map, map_file, "r")) {
    print_console("unable to open index map file.\n");
    report_code(err_index_map_open, {}, map_file);
    return false;
  }
  const bool read = read_index_map(v, map, map_file, rows.largest_id, false, index_data);
  close_file_handle(map);
  if (!read) return false;
  for (int c = 1; c <= 8; ++c) {
    safe_array_2d<double>& cells = *out.cell_arrays[static_cast<std::size_t>(c - 1)];
    const std::vector<double> lookup = table_column_by_id(rows, c);
    double* values = cells.row(row[static_cast<std::size_t>(c - 1)]);
    const int length = cells.row_length(row[static_cast<std::size_t>(c - 1)]);
    index_map_to_cells(std::span<double>(values, values != nullptr ? static_cast<std::size_t>(length) : 0), lookup,
                       index_data, v.grid.mask, v.grid.rows, v.grid.cols);
  }
  print_console("found and read index map\n");
  return true;
}

}  // namespace

void take_quoted_field(std::string& text, std::string& field) {
  field.clear();
  const std::size_t first = text.find('"');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  const std::size_t second = text.find('"', first + 1);
  field = text.substr(first, second == std::string::npos ? std::string::npos : second - first);
  field += '"';
  const std::size_t third = second == std::string::npos ? std::string::npos : text.find('"', second + 1);
  if (third == std::string::npos)
    text.clear();
  else
    text.erase(0, third);
}

void remove_quotes(std::string& text) { std::erase(text, '"'); }

std::vector<std::string> contaminant_output_declarations(const std::string& file_name) {
  std::vector<std::string> names;
  mapping_file file;
  if (!open_mapping_file(file, file_name)) return names;
  const table_location loc = locate_table(file, mapping_card_contaminant_transport);
  std::string line;
  int n = 0;
  if (loc.header_ok && loc.card_found && next_mapping_line(file, line) &&
      mapping_card_id(line) == mapping_card_num_contam) {
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword >> n)) n = 0;
  }
  for (int i = 1; i <= n && next_mapping_line(file, line); ++i) {
    std::string description, map_name, output_name;
    take_quoted_field(line, description);
    take_quoted_field(line, map_name);
    take_quoted_field(line, output_name);
    remove_quotes(output_name);
    names.push_back(output_name);
  }
  close_mapping_file(file);
  return names;
}

bool read_contaminant_table(const input_view& v, const std::string& file_name, const contaminant_outputs& out) {
  if (!outputs_given(out)) return refuse("Error: the contaminant table was asked for without its arrays.\n");
  int largest_cell = 0;
  if (!mask_ready(v.grid, "the contaminant transport tables", largest_cell)) return false;
  mapping_file file;
  if (!open_table_file(file, file_name)) return false;
  const table_location loc = locate_table(file, mapping_card_contaminant_transport);
  if (!loc.header_ok) return false;
  print_console("\nReading contaminant table...  ");
  if (!loc.card_found) {
    report_code(err_contaminant_tables);
    return false;
  }
  if (std::string found; !card_line_follows(file, mapping_card_num_contam, found))
    return refuse_missing_count(file, "the CONTAMINANT_TRANSPORT table needs its NUM_CONTAM line (the number of "
                                      "constituents) here", found);
  const int n = read_num_contam(file);
  if (n == count_refused) return false;
  *out.constituent_count = n;
  print_console(format_text("%d contaminants found\n", n));
  if (n < 0) {
    print_message(summary_log, format_text("Error: mapping table file %s: NUM_CONTAM %d of the contaminant block "
                                              "is negative.\n",
                                              file.name.c_str(), n));
    report_code(err_contaminant_tables);
    return false;
  }
  if (n == 0) return false;

  // Room for the n constituents after what the arrays already hold.
  const int value_base = out.precip_conc->size;
  const int partition_base = out.water_soil_partition_coef->size;
  std::array<int, 8> row_base{};
  bool grown = out.precip_conc->grow(n) && out.water_soil_partition_coef->grow(n);
  for (std::size_t c = 0; c < 8 && grown; ++c) {
    row_base[c] = out.cell_arrays[c]->rows;
    grown = out.cell_arrays[c]->grow(n, largest_cell);
  }
  if (!grown) return refuse("Error: the contaminant arrays do not fit in memory.\n");
  out.descriptions->assign(static_cast<std::size_t>(n) + 1, std::string());
  out.output_names->assign(static_cast<std::size_t>(n) + 1, std::string());

  bool unmatched = false;
  for (int i = 1; i <= n; ++i) {
    std::string line;
    if (!next_mapping_line(file, line)) {
      print_message(summary_log, format_text("Error: the mapping table file %s ends before constituent %d of the "
                                                "%d of the contaminant block.\n",
                                                file.name.c_str(), i, n));
      report_code(err_contaminant_tables);
      return false;
    }
    // The line of the constituent: a count line given again or a field left
    // out would shift every line after it.
    if (const std::string why = constituent_line_fault(line); !why.empty())
      return refuse_line(file, file.line_number,
                         format_text("constituent %d of %d takes its description, index map name and output file "
                                     "name, each in double quotes, and nothing else; the line ",
                                     i, n) +
                             why + ": " + quoted_value(line));
    std::string description, map_name, output_name;
    take_quoted_field(line, description);
    take_quoted_field(line, map_name);
    take_quoted_field(line, output_name);
    remove_quotes(description);
    remove_quotes(output_name);
    (*out.descriptions)[static_cast<std::size_t>(i)] = description;
    (*out.output_names)[static_cast<std::size_t>(i)] = output_name;

    // Each value goes to its constituent's position. The concentration in
    // rain is needed: a run without it would take 0; the PARTITION line may
    // be left out.
    double value = 0.0;
    std::string found;
    switch (read_keyword_value(file, mapping_card_precip_conc, i, description, precip_conc_limit, value, found)) {
      case keyword_read_ok: out.precip_conc->position(value_base + i) = value; break;
      case keyword_missing:
        return refuse(format_text("Error in reading the precip concentration of constituent #%d\n", i) +
                      reader_text(reader_msg::mapping_line_missing,
                                  {file.name, std::to_string(file.line_number + 1),
                                   format_text("contaminant %d (\"%s\") needs its PRECIP_CONC line (its "
                                               "concentration in rain) here",
                                               i, description.c_str()),
                                   found}));
      case keyword_bad: return false;
    }
    switch (read_keyword_value(file, mapping_card_partition, i, description, partition_limit, value, found)) {
      case keyword_read_ok: out.water_soil_partition_coef->position(partition_base + i) = value; break;
      case keyword_missing: break;
      case keyword_bad: return false;
    }

    std::string checking = "  Checking " + description;
    if (description.size() < description_width) checking.append(description_width - description.size(), '.');
    print_console(checking);
    const index_map_entry* declared = find_declared_map(loc.declarations, map_name);
    if (declared == nullptr) {
      print_console("unable to match index map\n");
      print_message(summary_log,
                    format_text("Error: mapping table file %s: contaminant %d (\"%s\") names the index map %s, "
                                   "which no INDEX_MAP line of the file declares.\n",
                                   file.name.c_str(), i, description.c_str(), map_name.c_str()));
      unmatched = true;
    }
    std::array<int, 8> row{};
    for (std::size_t c = 0; c < 8; ++c) row[c] = row_base[c] + i;
    if (!read_constituent_table(v, file, declared != nullptr ? declared->file_name : std::string(), row, out))
      return false;
  }
  out.precip_conc->append_count = value_base + n;
  out.water_soil_partition_coef->append_count = partition_base + n;
  if (unmatched) {
    report_code(err_contaminant_tables);
    return false;
  }
  return true;
}
