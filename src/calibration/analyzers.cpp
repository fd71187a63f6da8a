/*
 * Turns the lines of an analyzer file into a list of analyzers and runs their threshold tests as
 * the run reports its events. read_analyzers picks a class by the line's kind, parse_analyzer_line
 * takes over the fields, and the class's make_operator binds an operator to a channel array.
 * notify_analyzers then passes an event mask to check_event, which decides whether run_test
 * compares and prints. The list hangs on the calibration record by a bare pointer that
 * free_analyzers deletes. Each analyzer keeps a pointer to the view's current time, so the clock
 * must outlive the list.
 */
#include "calibration/analyzers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "calibration/analyzer_tables.h"
#include "calibration/analyzer_view.h"
#include "input/text_reader.h"
#include "base/error_record.h"

namespace {

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for a negative char other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool blank_line(const std::string& line) {
  // An empty line counts as blank too, which lets callers test blank_line first and then take
  // line.front(). The '\r' covers files with Windows line ends.
  return std::all_of(line.begin(), line.end(), [](char c) { return is_token_delimiter(c) || c == '\r'; });
}

// "analyzer file F, line N: ", the place a message about a line names.
std::string line_place(const std::string& file, int line) {
  return "analyzer file " + file + ", line " + std::to_string(line) + ": ";
}

void refuse_line(const std::string& file, int line, const std::string& why) {
  print_message(summary_log, "Error: " + line_place(file, line) + why + "; no analyzer set up.\n");
}

std::string kind_refusal(int kind, const std::string& token) {
  if (kind == kind_unknown) return "unknown analyzer kind \"" + token + "\" (1DS or 2DS)";
  return "analyzers of kind " + token + " are not available (1DS or 2DS)";
}

}  // namespace

// ---- analyzer ----

void analyzer::check_event(int mask) {
  const int m = when & mask;
  const double t = now != nullptr ? *now : 0.0;
  // The tolerance lets a step that falls short of the due time by rounding still count as due.
  if ((m & analyzer_step) && t >= next_report - tolerance) {
    last_report = t;
    // The next report is timed from this one, not from the missed due time: with an interval of
    // 0.5 days, a report due at 1.0 but made at 1.2 puts the next at 1.7.
    next_report = t + interval;
    run_test(mask);
    return;
  }
  // A step that is not yet due still gets here, so an event end in the same mask is reported.
  if (m & (analyzer_event_start | analyzer_event_end | analyzer_setup_done | analyzer_normal_end | analyzer_error_end)) run_test(mask);
}

void analyzer::run_test(int mask) {
  if (!op_) return;
  switch (op_code) {
    case op_lt: op_->test_lt(threshold); break;
    case op_gt: op_->test_gt(threshold); break;
    case op_eq: op_->test_eq(threshold); break;
    case op_le: op_->test_le(threshold); break;
    case op_ge: op_->test_ge(threshold); break;
    // An unknown comparison code leaves before the print, as no test has set a result.
    default: return;
  }
  op_->print_test_results(output, mask, &file);
  if ((output & out_file) && file.is_open()) std::fflush(file.stream);
}

bool analyzer::parse_analyzer_line(const analyzer_view& v, const std::string& rest, std::string& why) {
  analyzer_fields f;
  if (!parse_analyzer_fields(rest, f, why)) return false;
  // The operator is bound before the report file is opened, so a line refused for its array does
  // not empty an existing report file.
  if (!make_operator(v, f.array_token, why)) return false;
  when = f.when;
  op_code = f.op_code;
  threshold = f.threshold;
  output = f.output;
  now = &v.clock.current_time;
  tolerance = v.clock.time_tolerance;
  if (when & analyzer_step) {
    // The line gives seconds while the clock runs in days: 21600 s becomes 0.25.
    interval = f.interval_seconds / 86400.0;
    last_report = v.clock.current_time - interval;
    // Due at once, so the first watched step reports without waiting for a full interval.
    next_report = v.clock.current_time;
  }
  if (output & out_file) {
    file_name = f.file_name;
    file_refused = !open_analyzer_file();
  }
  return true;
}

bool analyzer::open_analyzer_file() {
  if (open_file_handle(file, file_name, "w")) return true;
  // The file layer said why; the reports still reach the console when asked.
  output &= ~out_file;
  return false;
}

void analyzer::close_analyzer_file() { close_file_handle(file); }

// ---- 2DS ----

bool stanalyzer_2dst::make_operator(const analyzer_view& v, const std::string& token, std::string& why) {
  auto op = std::make_unique<st2d_logical_OP>();
  if (!select_array(token, v, *op, why)) return false;
  // op_ takes the operator only after the binding worked; a refused token leaves it null, and
  // run_test does nothing then.
  op_ = std::move(op);
  return true;
}

bool stanalyzer_2dst::select_array(const std::string& token, const analyzer_view& v, st2d_logical_OP& op,
                                   std::string& why) {
  const channel_record& ch = v.channel;
  if (ch.num_links < 1 || !ch.yp || !ch.qp || !ch.area || !ch.nx) {
    why = "the run has no channel network for the 2DS array " + token;
    return false;
  }
  const std::string name = lower(token);
  const array2d<double>* values = nullptr;
  // Only the start of the token is compared, in lower case, so "Depth_ch" also selects the depth.
  if (name.starts_with("depth")) {
    values = &ch.yp;
    // yp by itself is not the depth; bel is set as the operand to subtract from it.
    op.set_operand(op_subtract, &ch.bel);
  } else if (name.starts_with("area")) {
    values = &ch.area;
  } else if (name.starts_with("flow")) {
    values = &ch.qp;
  } else {
    why = "unknown 2DS array \"" + token + "\" (depth, area or flow)";
    return false;
  }
  op.bind_array(values, ch.num_links, &ch.nx, ch.node_extent, &v.clock.current_time, token);
  return true;
}

// ---- 1DS ----

bool stanalyzer_1dst::make_operator(const analyzer_view& v, const std::string& token, std::string& why) {
  auto op = std::make_unique<st1d_logical_OP>();
  if (!select_array(token, v, *op, why)) return false;
  op_ = std::move(op);
  return true;
}

bool stanalyzer_1dst::select_array(const std::string& token, const analyzer_view& v, st1d_logical_OP& op,
                                   std::string& why) {
  // The array's keyword, then its index after an underscore; an index that is
  // no whole number reads 0 and is refused as out of range.
  const std::size_t cut = token.find('_');
  // "conc_2" gives keyword "conc" and index 2. Without an underscore the whole token is the
  // keyword and the index stays 0, which the range check refuses.
  const std::string keyword = token.substr(0, cut);
  int index = 0;
  if (cut == std::string::npos || !whole_of(std::string_view(token).substr(cut + 1), index)) index = 0;
  const int count = channel_constituent_count(v.constituents);
  // Tested before the index, so the range message below never reads "1 to 0".
  if (count < 1) {
    print_message(summary_log, "Error: Setting up 1DS analyzer when no constituents are being modeled.\n");
    why = "the channels carry no constituent for the 1DS array \"" + token + "\"";
    return false;
  }
  if (index < 1 || index > count) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Error: 1DS Analyzer for %s with index %d is out of range. Range for index is %d to %d.\n",
                  keyword.c_str(), index, 1, count);
    print_message(summary_log, text);
    why = "the constituent of the 1DS array \"" + token + "\" is out of range";
    return false;
  }
  constituent_row row;
  if (!channel_constituent_row(v, keyword, index, row) || row.values == nullptr) {
    print_message(summary_log, "Error: unable to find 1DS array [" + keyword + "]\n");
    why = "no 1DS array \"" + token + "\" in this run (conc, mass, pointconc, qlatmass, gwmass or voksource)";
    return false;
  }
  op.bind_array(row.values, row.count, v.channel.num_links, &v.channel.nx, v.channel.node_extent,
                &v.clock.current_time, token);
  return true;
}

// ---- the run's list ----

void read_analyzers(const analyzer_view& v, const std::string& file_name) {
  // Dropping the old list first means that a file that fails to open leaves no analyzers of an
  // earlier read behind.
  free_analyzers(v.calibration);
  file_handle in;
  if (!open_file_handle(in, file_name, "r")) return;
  auto list = std::make_unique<analyzer_list>();
  const std::string shown = opened_name(in, file_name);
  std::string line;
  int line_number = 0;
  while (read_line(line, in) == 1) {
    // Blank and comment lines are counted as well, so the number in a message is the line's place
    // in the file.
    ++line_number;
    if (blank_line(line) || line.front() == '#') continue;
    std::string kind_token;
    const int kind = parse_analyzer_kind(line, kind_token);
    std::unique_ptr<analyzer> a;
    if (kind == kind_1ds)
      a = std::make_unique<stanalyzer_1dst>();
    else if (kind == kind_2ds)
      a = std::make_unique<stanalyzer_2dst>();
    else {
      refuse_line(shown, line_number, kind_refusal(kind, kind_token));
      continue;
    }
    std::string why;
    if (!a->parse_analyzer_line(v, line, why)) {
      refuse_line(shown, line_number, why);
      // Only this line is dropped; the analyzer is destroyed with its pointer and the reading goes
      // on.
      continue;
    }
    if (a->file_refused)
      print_message(summary_log, "Warning: " + line_place(shown, line_number) + "cannot open the report file " +
                                     a->file_name + " for writing; the analyzer reports without it.\n");
    list->items.push_back(std::move(a));
  }
  if (!v.control.super_quiet) std::printf("Set up %d analyzers...\n", static_cast<int>(list->items.size()));
  close_file_handle(in);
  // Ownership passes to the calibration record here. A file without one accepted line still gives
  // a list, an empty one, not null.
  v.calibration.analyzer_items = list.release();
}

std::vector<std::string> analyzer_report_files(const std::string& file_name) {
  std::vector<std::string> names;
  file_handle in;
  if (!open_file_handle(in, file_name, "r")) return names;
  std::string line;
  while (read_line(line, in) == 1) {
    if (blank_line(line) || line.front() == '#') continue;
    std::string kind_token;
    const int kind = parse_analyzer_kind(line, kind_token);
    analyzer_fields fields;
    std::string why;
    // The array token is not checked against the run, so a line that read_analyzers refuses for
    // its array can still have its report file listed.
    if ((kind == kind_1ds || kind == kind_2ds) && parse_analyzer_fields(line, fields, why) &&
        (fields.output & out_file) != 0 && !fields.file_name.empty())
      names.push_back(fields.file_name);
  }
  close_file_handle(in);
  return names;
}

void notify_analyzers(const calibration_record& calibration, int mask) {
  if (calibration.analyzer_items == nullptr) return;
  for (const std::unique_ptr<analyzer>& a : calibration.analyzer_items->items) a->check_event(mask);
}

void free_analyzers(calibration_record& calibration) {
  delete calibration.analyzer_items;
  // Cleared so that a second call deletes nothing and notify_analyzers finds no list.
  calibration.analyzer_items = nullptr;
}
