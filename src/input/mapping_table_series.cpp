// The TIME_SERIES_INDEX table: ids that stand for the run's time series.
#include <algorithm>

#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/setup_notice.h"
#include "input/text_reader.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "input/input_view.h"

// Builds the list that turns a table id into a time series and looks ids up in it. The reader sets
// the loaded flag and clears the list before it opens the file, so callers that test the flag do
// not repeat a failed read, and rows read before a bad one stay in the list. Rows are appended in
// file order, which the lookup relies on.
bool read_time_series_index(const input_view& v, const std::string& file_name) {
  v.time_series_index_loaded = 1;
  v.time_series_index.clear();
  mapping_file file;
  if (!open_table_file(file, file_name)) return false;
  const table_location loc = locate_table(file, mapping_card_time_series_index);
  const int count = loc.card_found ? read_num_ids(file) : 0;
  if (count == count_refused) return false;
  if (count <= 0) return true;
  if (!skip_table_header(file)) return false;
  for (int r = 1; r <= count; ++r) {
    std::string line;
    if (!next_mapping_line(file, line))
      return refuse(format_text("Error: the mapping table file %s ends after %d of the %d rows of table "
                                   "TIME_SERIES_INDEX.\n",
                                   file.name.c_str(), r - 1, count));
    int id = 0;
    if (!parse_row_id(line, id) || id < 1)
      return refuse(format_text("Error: mapping table file %s, line %d, columns 1 to 6: row %d of table "
                                   "TIME_SERIES_INDEX needs an id of 1 or more there.\n",
                                   file.name.c_str(), file.line_number, r));
    // A line no longer than the id field has no name part; substr past the end would throw.
    std::string rest = line.size() > table_id_width ? line.substr(table_id_width) : std::string();
    std::string name;
    next_token(rest, name);
    setup_notice(v.notices, "Adding table to list: %s... ", name.c_str());
    time_series* series = find_time_series(name);
    setup_notice(v.notices, series != nullptr ? "Success!\n" : "Failure, table not found.\n");
    v.time_series_index.push_back(time_series_index_entry{id, series});
  }
  return true;
}

const time_series_index_entry* find_time_series_index(const input_record& input, int id) {
  const auto& index = input.time_series_index;
  // Searching from the back makes the later duplicate win. The returned pointer leads into the
  // vector, so clearing or growing it invalidates the pointer.
  for (auto it = index.rbegin(); it != index.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}
