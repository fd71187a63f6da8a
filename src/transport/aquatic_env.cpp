/*
 * Loads the table of aquatic parameters and the cell map whose ids point into it. The whole text
 * is held in memory as lines, and the reading steps pass 0-based line indices to one another:
 * header, map names, id count, then the records, whose start is found from the NUM_IDS line. The
 * count must be accepted before the table is sized by it. Faults go to the shared error_record,
 * and the kind of table error decides whether the overland map is still read.
 */
#include "transport/aquatic_env.h"

#include <string_view>

#include "input/input_view.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// True when the line begins with the keyword as a whole token.
bool keyword_line(const std::string& line, std::string_view keyword) {
  if (!line.starts_with(keyword)) return false;
  // The length is tested first, so the next character is read only when there is one. "OV_MAPS x"
  // does not match OV_MAP, while a quoted name may follow the keyword without a blank.
  return line.size() == keyword.size() || is_token_delimiter(line[keyword.size()]) || line[keyword.size()] == '"';
}

bool blank_line(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Only the seven characters after the indent count, so text may follow the word; lower case does
// not match.
bool default_line(const std::string& line) {
  const std::size_t p = line.find_first_not_of(" \t");
  return p != std::string::npos && line.compare(p, 7, "DEFAULT") == 0;
}

// Prints an explanation naming the file and line and stores `own_message_code`.
void refuse_line(const aquatic_env& env, int line_index, const std::string& what) {
  print_message(summary_log, "Error: in the aquatic environment file " + env.file_name + ", line " +
                                 std::to_string(line_index + 1) + ": " + what + "\n");
  error_record.set(own_message_code);
}

// The ten value lines of a record from line i on, each holding all its
// values as numbers; returns the line after them, or -1 after a refusal.
int read_value_lines(const std::vector<std::string>& lines, int i, int id, const aquatic_env& env,
                     std::array<double, aq_env_slots>& row) {
  const int end = static_cast<int>(lines.size());
  int line_number = 0;
  for (const auto& slots : aq_env_value_lines) {
    ++line_number;
    if (i >= end) {
      // No line i exists here, so the message points at the last line of the file.
      refuse_line(env, end - 1,
                  "the file ends before value line " + std::to_string(line_number) + " of the 10 of id " +
                      std::to_string(id));
      return -1;
    }
    // Tokens are taken off a copy, so the stored line stays whole, and what is left after the loop
    // shows surplus values.
    std::string rest = lines[static_cast<std::size_t>(i)];
    int k = 0;
    for (int s : slots) {
      if (s < 0) break;
      ++k;
      double v = 0.0;
      std::string token;
      const int got = next_real(rest, v, token);
      if (got != 1) {
        refuse_line(env, i,
                    "value " + std::to_string(k) + " of value line " + std::to_string(line_number) + " of id " +
                        std::to_string(id) +
                        (got == 0 ? " is missing" : ", " + quoted_value(token) + ", " + number_fault(token, false)));
        return -1;
      }
      row[static_cast<std::size_t>(s)] = v;
    }
    // A value split in two ("1,5", "0 .01") is two values, not the first of them.
    if (!nothing_after(rest, false)) {
      refuse_line(env, i,
                  "value line " + std::to_string(line_number) + " of id " + std::to_string(id) +
                      " holds more than its " + std::to_string(k) + " values: " + quoted_value(value_text(rest)) +
                      " follows them");
      return -1;
    }
    ++i;
  }
  return i;
}

bool read_all_lines(file_handle& file, std::vector<std::string>& lines) {
  std::string line;
  while (read_line(line, file) != 0) lines.push_back(line);
  return true;
}

}  // namespace

bool check_aq_env_header(const std::vector<std::string>& lines) {
  return !lines.empty() && lines.front().starts_with(aq_env_header);
}

int read_aq_env_map_names(const std::vector<std::string>& lines, aquatic_env& env) {
  int found = 0;
  // The scan ends after two map lines of either kind, so a repeated OV_MAP uses up the place of an
  // ST_MAP line further down.
  for (std::size_t i = 0; i < lines.size() && found < 2; ++i) {
    const std::string& line = lines[i];
    std::string* name = keyword_line(line, "OV_MAP")   ? &env.ov_map_name
                        : keyword_line(line, "ST_MAP") ? &env.st_map_name
                                                       : nullptr;
    if (name == nullptr) continue;
    std::string rest = line.substr(6);
    name->clear();
    next_token(rest, *name);
    ++found;
  }
  return found;
}

int read_aq_env_num_ids(const std::vector<std::string>& lines, aquatic_env& env) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!keyword_line(lines[i], "NUM_IDS")) continue;
    std::string rest = lines[i].substr(7), token;
    int n = 0;
    // One whole number: "1,5" or "1x" is no count of ids.
    env.NUM_IDS = next_whole(rest, n, token) == 1 && nothing_after(rest, false) ? n : -1;
    return static_cast<int>(i);
  }
  return -1;
}

bool read_aq_env_table(const std::vector<std::string>& lines, int first, aquatic_env& env) {
  const int rows = env.NUM_IDS > 0 ? env.NUM_IDS : 0;
  // Row 0 is spare so that an id indexes its row directly; the zeros are what a DEFAULT record
  // leaves in place.
  env.params.assign(static_cast<std::size_t>(rows) + 1, std::array<double, aq_env_slots>{});
  const int end = static_cast<int>(lines.size());
  // A negative start skips the loop, and the table of zeros counts as read.
  int i = first < 0 ? end : first;
  while (i < end) {
    const int id_line = i;
    const std::string& line = lines[static_cast<std::size_t>(i++)];
    if (blank_line(line)) continue;
    std::string rest = line, token;
    int id = 0;
    // An unreadable id becomes 0 and so falls to the check for ids below 1.
    if (next_whole(rest, id, token) != 1) id = 0;
    // This error has a code of its own, which lets read_aquatic_env go on to the map; the refusals
    // below do not.
    if (id > env.NUM_IDS) {
      error_record.set(err_aq_env_id_over, {}, env.file_name, id, env.NUM_IDS);
      return false;
    }
    if (id < 1) {
      refuse_line(env, id_line, "the id \"" + line + "\" is not a number of 1 or more");
      return false;
    }
    if (i >= end) {
      refuse_line(env, id_line,
                  "the file ends after the id line of id " + std::to_string(id) +
                      "; a DEFAULT line or the ten value lines follow it");
      return false;
    }
    if (default_line(lines[static_cast<std::size_t>(i)])) {
      ++i;
      continue;
    }
    i = read_value_lines(lines, i, id, env, env.params[static_cast<std::size_t>(id)]);
    if (i < 0) return false;
  }
  return true;
}

// Stops after the map names: neither the id count nor the records are checked, so a name can come
// back from a file that read_aquatic_env refuses.
std::string aq_env_overland_map(const std::string& file_name) {
  file_handle file;
  if (!open_file_handle(file, file_name, "r")) return {};
  std::vector<std::string> lines;
  read_all_lines(file, lines);
  close_file_handle(file);
  aquatic_env env;
  if (!check_aq_env_header(lines)) return {};
  read_aq_env_map_names(lines, env);
  return env.ov_map_name;
}

void read_aquatic_env(aquatic_env& env, const input_view& t) {
  setup_notice(t.notices, "Reading the aquatic environment file %s.\n", env.file_name.c_str());
  file_handle file;
  if (!open_file_handle(file, env.file_name, "r")) {
    error_record.set(err_aq_env_open, {}, env.file_name);
    return;
  }
  std::vector<std::string> lines;
  read_all_lines(file, lines);
  close_file_handle(file);
  if (!check_aq_env_header(lines)) {
    error_record.set(err_aq_env_header, aq_env_header, env.file_name);
    return;
  }
  read_aq_env_map_names(lines, env);
  const int num_ids_line = read_aq_env_num_ids(lines, env);
  if (num_ids_line < 0) {
    refuse_line(env, static_cast<int>(lines.size()) - 1,
                "the file has no NUM_IDS line (the number of environment ids, before the records)");
    return;
  }
  const std::string count_text = value_text(lines[static_cast<std::size_t>(num_ids_line)].substr(7));
  // Unreadable text and a written -1 both arrive as -1, so the text decides. "1x" differs from
  // "-1" and gets this message; "-5" equals its own count and falls to the range check.
  if (env.NUM_IDS < 0 && count_text != std::to_string(env.NUM_IDS)) {
    refuse_line(env, num_ids_line, "NUM_IDS takes one whole number, not " + quoted_value(count_text));
    env.NUM_IDS = 0;
    return;
  }
  if (env.NUM_IDS < 0 || env.NUM_IDS > aq_env_max_ids) {
    refuse_line(env, num_ids_line,
                "NUM_IDS " + std::to_string(env.NUM_IDS) + " is outside 0 to " + std::to_string(aq_env_max_ids));
    // The table has not been sized yet, so env must not keep a count that promises rows.
    env.NUM_IDS = 0;
    return;
  }
  // The records start on the second line after NUM_IDS; without NUM_IDS there are none.
  const bool table_ok = read_aq_env_table(lines, num_ids_line < 0 ? -1 : num_ids_line + 2, env);
  // A refused record ends the read here; an id above the count does not, and the map is still
  // tried.
  if (!table_ok && error_record.code == own_message_code) return;

  // The overland map is read after a table error 78 too; when it fails to
  // open, 81 replaces 78.
  file_handle map;
  if (env.ov_map_name.empty() || !open_file_handle(map, env.ov_map_name, "r")) {
    error_record.set(err_aq_env_map_open, {}, env.ov_map_name);
    return;
  }
  // A table error waits while the map is read, then stays pending for the
  // set-up to report; the map reader reports its own failures.
  const error_record_t held = error_record;
  error_record.code = 0;
  grow_safe_array(env.cell_ids, t.grid.num_cells);
  // The size is the highest cell number, so one more entry covers index 0.
  std::span<int> ids(env.cell_ids.data, static_cast<std::size_t>(env.cell_ids.size) + 1);
  read_grid_map(t.grid, t.map_header, map, env.ov_map_name, map_kind_category, {}, {}, ids);
  close_file_handle(map);
  // Set after the map is read, so that a table error outranks whatever the map reader stored.
  if (held.code != 0) error_record.set(held.code, held.text1, held.text2, held.int1, held.int2);
}
