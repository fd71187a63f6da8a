#include "run/project_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <omp.h>
#include <string>
#include <variant>
#include <vector>

#include "input/card_catalogue.h"
#include "input/project_folder.h"
#include "input/replace_values.h"
#include "input/text_reader.h"
#include "input/time_series.h"
#include "output/xy_records.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "transport/vok_container.h"
#include "input/run_carryover.h"
#include "run/cards.h"
#include "run/not_built.h"

namespace {

bool is_project_header(const std::string& line) { return line == "TORVAPROJECT" || line == "VELD2DPROJECT"; }

// The first line as a reader can see it: a byte that is no printable text as
// \xNN, cut after 60 characters.
std::string shown_line(const std::string& line) {
  std::string text;
  for (const char ch : line.substr(0, 60)) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      text += ch;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    text += hex;
  }
  return line.size() > 60 ? text + "..." : text;
}

// Why a project file does not begin with its header: what the file is (a
// folder, empty, binary) or what its first line holds.
std::string project_header_fault(const std::string& file, bool got_line, const std::string& line) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return "it is a folder, not a file";
  if (!got_line) return "it is empty";
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 && c != '\t' && c != '\r') {
      char where[96];
      std::snprintf(where, sizeof where, "it holds binary data, not text (byte 0x%02X at character %zu of line 1)", c,
                    i + 1);
      return where;
    }
  }
  for (const char* header : {"TORVAPROJECT\r", "VELD2DPROJECT\r"})
    if (line.starts_with(header))
      return "its lines end in a carriage return alone; save it with line feeds (or carriage return and line "
             "feed) as line ends";
  return "its first line is \"" + shown_line(line) + "\", not the line TORVAPROJECT";
}

// ---- Cards that act the moment they are read ----

void act_time_series_file(card_records& r) { read_time_series_file(r.project.time_series_file); }

void act_elev_series_file(card_records& r) { read_elev_series_file(r.project.elev_series_file); }

void act_replace_params(card_records& r) { read_replace_params(r.project.replace_params); }

void act_replace_vals(card_records& r) { read_replace_values(r.project.replace_vals); }

// A REPLACE_VALS card above this one has already taken its line of values:
// this card chooses the line of a later REPLACE_VALS (and of the runs after
// this one) only, which the run says at once and goes on with the line taken.
void act_replace_line(card_records& r) {
  const project_cards& p = r.project;
  const bool values_above =
      std::find(p.cards_given.begin(), p.cards_given.end(), "replace_vals") != p.cards_given.end();
  if (values_above && run_record.msg_process == 0)
    print_message(summary_log,
        "Warning: card REPLACE_LINE " + std::to_string(p.replace_line) +
        " stands below REPLACE_VALS, which has already taken its values from line " +
        std::to_string(carryover().replace_line_index + 1) +
        " of the value file: this run uses that line. Put REPLACE_LINE above REPLACE_VALS to choose the line.\n" +
        card_given_at(p, "replace_line") + card_given_at(p, "replace_vals"));
  carryover().replace_line_index = r.project.replace_line - 1;
}

// The project folder is held as an absolute path (so that names built on it
// survive the output folder becoming the working directory). An output folder
// written inside a relative project folder, as project_folder proj with
// output_folder proj\results, is made absolute the same way, so that it is
// still recognised as the project's sub-folder, created and used.
void apply_output_folder(const project_cards& p) {
  std::string folder = native_path(p.output_folder);
  if (!folder.empty() && !ends_with_separator(folder)) folder += '/';
  const std::string project = native_path(p.project_folder);  // ends with a separator when set
  if (!project.empty() && project.front() != '/' && folder.starts_with(project)) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (!ec) folder = absolute.lexically_normal().string();
  }
  set_output_dir(folder);
}

void act_output_folder(card_records& r) { apply_output_folder(r.project); }

void act_project_folder(card_records& r) {
  std::string& folder = r.project.project_folder;
  if (folder.empty()) return;
  set_input_prefix(folder);
  // Every input of the project is looked for in this folder: one that does
  // not exist would leave them read from wherever the run stands.
  std::error_code ec;
  if (!std::filesystem::is_directory(input_prefix(), ec)) {
    const std::string keyword = r.project.cards_given.empty() ? "project_path" : r.project.cards_given.back();
    std::printf("Error: card %s names the project folder %s (%s), which does not exist or is not a folder; give the "
                "folder that holds the project's input files.\n%s",
                upper_keyword(keyword).c_str(), quoted_value(folder).c_str(), input_prefix().c_str(),
                card_given_at(r.project, keyword).c_str());
    error_record.set(own_message_code);
    error_record.stop = 1;
    return;
  }
  if (!ends_with_separator(folder)) folder += '\\';
  // An output folder given above this card is judged against the new folder.
  if (!r.project.output_folder.empty()) apply_output_folder(r.project);
}

void act_num_threads(card_records& r) {
  // The card's reader has refused anything but a whole number of 1 or more.
  const int n = r.project.num_threads;
  omp_set_num_threads(n);
  run_record.processors = n;
  run_record.threads_asked = true;
  if (run_record.msg_process == 0) std::printf("Setting the thread level to %d.\n", n);
}

void act_nutrients(card_records& r) {
  // A second nutrients card starts a new container; the earlier one is released.
  if (r.project.nutrient_container) free_vok_container(*r.project.nutrient_container);
  r.project.nutrient_container = std::make_unique<vok_container>();
  init_vok_container(*r.project.nutrient_container);
}

void act_super_quiet(card_records&) { global_quiet = true; }

void act_xy_ovdep(card_records& r) {
  read_xy_boundary_input(r.project.xy_input, r.project.xybdyinput_ovdep, "overland", "XY_OV_DEPTH");
}

void act_xy_gwhead(card_records& r) {
  read_xy_boundary_input(r.project.xy_input, r.project.xybdyinput_gwhead, "groundwater", "XY_GW_HEAD");
}

void act_xy_stflow(card_records& r) { read_xy_stream_boundary(r.project.xy_input, r.project.xybdyinput_stflow); }

void act_xy_sttimeseries(card_records& r) {
  read_xy_stream_ts_boundary(r.project.xy_input, r.project.xybdyinput_sttimeseries);
}

struct act_row {
  int id;
  void (*act)(card_records&);
};

constexpr act_row act_rows[] = {
    {card_id::time_series_file, act_time_series_file},
    {card_id::elev_series_file, act_elev_series_file},
    {card_id::replace_params, act_replace_params},
    {card_id::replace_vals, act_replace_vals},
    {card_id::replace_line, act_replace_line},
    {card_id::output_folder, act_output_folder},
    {card_id::project_folder, act_project_folder},
    {card_id::num_threads, act_num_threads},
    {card_id::nutrients, act_nutrients},
    {card_id::super_quiet, act_super_quiet},
    {card_id::xybdyinput_ovdep, act_xy_ovdep},
    {card_id::xybdyinput_gwhead, act_xy_gwhead},
    {card_id::xybdyinput_stflow, act_xy_stflow},
    {card_id::xybdyinput_sttimeseries, act_xy_sttimeseries},
};

// A card of a process this build lacks is not acted on: its file is not
// read, and set-up refuses the card before anything else is said of it.
void act_at_once(int id, card_records& r) {
  if (const card_row* row = find_card_row(id); row != nullptr && find_not_built(row->keyword) != nullptr) return;
  for (const act_row& a : act_rows)
    if (a.id == id) a.act(r);
}

// A keyword the table lacks. Within two edits of a card it is taken for a
// misspelling, which would silently drop what the card asks for: the reading
// stops (false). Any other unknown card is let pass with a warning and kept
// for the summary.
bool accept_unknown_card(const std::string& as_written, const std::string& shown_file, int line_number,
                         project_cards& project) {
  std::string rest = as_written, card;
  next_token(rest, card);
  std::string lower = card_keyword(as_written);
  const std::string known = nearest_card(lower);
  if (!known.empty()) {
    std::printf("\nError: project file %s, line %d: unknown card \"%s\"; did you mean %s?\n"
                "Correct the card in the project file.  TORVA terminating.\n",
                shown_file.c_str(), line_number, card.c_str(), upper_keyword(known).c_str());
    error_record.set(own_message_code);
    error_record.stop = 1;
    return false;
  }
  if (run_record.msg_process == 0)
    std::printf("Warning: unknown card found in the project file, line %d: %s (not read)\n", line_number,
                card.c_str());
  project.unknown_cards.push_back("line " + std::to_string(line_number) + ": " + card);
  return true;
}

// A card met earlier in the file: its line and its value as words (a comment
// after the value aside).
struct given_card {
  int id;
  int line;
  std::string keyword;
  std::vector<std::string> value;
};

std::vector<std::string> value_words(const std::string& rest) {
  std::vector<std::string> words;
  append_words(rest, words);
  const auto comment = std::find_if(words.begin(), words.end(), [](const std::string& w) { return w.front() == '#'; });
  words.erase(comment, words.end());
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Two values are the same when, word by word, they are written alike or read
// as the same number ("0.05" and "5e-2").
bool same_value(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const std::string& x, const std::string& y) {
    double u = 0.0, v = 0.0;
    return x == y || (real_of(x, u) && real_of(y, v) && u == v);
  });
}

enum class repeat_verdict { read, skip };

// A card given again. When an earlier line of the card holds the same value,
// the repeat is not read and a warning naming both lines is kept. Another
// value is read when the card may stand on several lines (a list of files, a
// card that reads nothing); for any other card the later line is not read
// and the pair is kept, with both values, to refuse the run at set-up, so the
// file is read to its end and every such pair is named at once.
repeat_verdict check_repeated_card(std::vector<given_card>& given, const card_row* row, int id, int line_number,
                                   const std::string& keyword, const std::string& rest,
                                   const std::string& shown_file, project_cards& project) {
  std::vector<std::string> value = value_words(rest);
  const auto same_card = [id](const given_card& g) { return g.id == id; };
  const auto earlier = std::find_if(given.begin(), given.end(), same_card);
  const std::string card = upper_keyword(keyword);
  for (auto g = earlier; g != given.end(); g = std::find_if(std::next(g), given.end(), same_card)) {
    if (!same_value(g->value, value)) continue;
    project.repeated_cards.push_back("Warning: project file " + shown_file + ", line " + std::to_string(line_number) +
                                     ": card " + card + " repeats line " + std::to_string(g->line) +
                                     " with the same value; it is read once.\n");
    return repeat_verdict::skip;
  }
  if (earlier == given.end() || (row != nullptr && row->repeats)) {
    given.push_back({id, line_number, keyword, std::move(value)});
    return repeat_verdict::read;
  }
  project.conflicting_cards.push_back(
      "Error: project file " + shown_file + ": card " + card + " is given twice with different values: line " +
      std::to_string(earlier->line) + " " + upper_keyword(earlier->keyword) + " \"" + joined(earlier->value) +
      "\" and line " + std::to_string(line_number) + " " + card + " \"" + joined(value) +
      "\"; remove one of the two lines.\n");
  return repeat_verdict::skip;
}

}  // namespace

void read_project_file(std::string_view path, project_cards& project, general_cards& general,
                       precip_cards& precip) {
  general.project_not_opened = 0;
  const auto refuse = [](const std::string& shown, const std::string& reason) {
    std::fprintf(stderr, "Error: %s is not a TORVA project file: %s.\nTORVA Terminating....\n", shown.c_str(),
                 reason.c_str());
    error_record.set(own_message_code);
    report_error(error_record);
  };
  // A folder is said here, as what the project file is, before the opening
  // refuses it with a word of its own.
  std::error_code ec;
  if (std::filesystem::is_directory(std::string(path), ec)) {
    refuse(std::string(path), project_header_fault(std::string(path), false, ""));
    return;
  }
  file_handle file;
  if (!open_file_handle(file, path, "r")) {
    std::fprintf(stderr, "Error opening project file named: %s\n", std::string(path).c_str());
    general.project_not_opened = 1;
    return;
  }

  std::string line;
  const bool got_line = read_line(line, file) != 0;
  if (!got_line || !is_project_header(line)) {
    const std::string shown = opened_name(file, std::string(path));
    const std::string reason = project_header_fault(shown, got_line, line);
    close_file_handle(file);
    refuse(shown, reason);
    return;
  }

  init_project_cards(project);
  init_general_cards(general);
  precip = precip_cards{};
  card_records records{project, general, precip};
  store_card_defaults(records);

  project.project_file_shown = opened_name(file, std::string(path));
  int line_number = 1;
  std::vector<given_card> given;
  while (read_line(line, file)) {
    ++line_number;
    if (line.find('\0') != std::string::npos) {
      // A NUL byte would end a file name, or a value, early.
      std::printf("Error: project file %s, line %d: %s holds a NUL byte; the cards after it are not read.\n",
                  opened_name(file, std::string(path)).c_str(), line_number, quoted_value(line).c_str());
      error_record.set(own_message_code);
      error_record.stop = 1;
      break;
    }
    const std::string as_written = line;
    const std::string keyword = card_keyword(line);
    const int id = project_card_id(line);
    if (id == card_id::unknown) {
      if (accept_unknown_card(as_written, opened_name(file, std::string(path)), line_number, project)) continue;
      break;
    }
    if (id == card_id::ignored) continue;
    const card_row* row = find_card_row(id);
    if (check_repeated_card(given, row, id, line_number, keyword, line, opened_name(file, std::string(path)),
                            project) == repeat_verdict::skip)
      continue;
    project.cards_given.push_back(keyword);
    project.card_lines.push_back(line_number);
    project.card_texts.push_back(as_written);
    if (row == nullptr) continue;
    if (!apply_card(*row, records, line)) {
      // The code is in error_record and its message follows the reading;
      // here the card that stopped it, where the user can find it.
      const std::string shown = opened_name(file, std::string(path));
      std::printf("Error: project file %s, line %d: %s; the cards after it are not read.\n", shown.c_str(),
                  line_number, quoted_value(as_written).c_str());
      break;
    }
    if (row->repeats)
      if (const auto* m = std::get_if<std::string project_cards::*>(&row->text))
        project.repeated_file_values.emplace_back(id, project.*(*m));
    act_at_once(id, records);
    if (id == card_id::project_folder && error_record.stop) break;
  }
  close_file_handle(file);
}

bool report_repeated_cards(const project_cards& project) {
  if (run_record.msg_process == 0)
    for (const std::string& warning : project.repeated_cards) print_message(summary_log, warning);
  if (project.conflicting_cards.empty()) return false;
  std::string text = "\n";
  for (const std::string& conflict : project.conflicting_cards) text += conflict;
  print_message(summary_log, text + "TORVA terminating.\n");
  error_record.set(own_message_code);
  error_record.stop = 1;
  return true;
}

void warn_unused_cards(const project_cards& project, std::vector<std::string>& said) {
  std::vector<const card_row*> seen;
  for (const std::string& keyword : project.cards_given) {
    const card_row* row = find_card_keyword(keyword);
    if (row == nullptr || row->unused == card_unused::quiet || std::ranges::find(seen, row) != seen.end()) continue;
    seen.push_back(row);
    const auto* member = std::get_if<std::string project_cards::*>(&row->text);
    const std::string& name = member != nullptr ? project.*(*member) : keyword;
    const reader_msg code =
        row->unused == card_unused::never_written ? reader_msg::card_never_written : reader_msg::card_never_read;
    said.push_back(reader_text(code, {upper_keyword(row->keyword), name}));
    print_message(summary_log, "Warning: " + said.back() + "\n");
  }
}

bool project_file_asks_super_quiet(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return false;
  bool asks = false;
  char line[512];
  while (!asks && std::fgets(line, sizeof line, f) != nullptr) asks = card_keyword(line) == "super_quiet";
  std::fclose(f);
  return asks;
}
