/*
 * Turns error codes and reader refusals into text from the message tables, prints it to the
 * console and the summary log, and keeps the flags that tell the run to stop. A caller fills the
 * record with set, then report_error or report_pending looks up the row, prints it and settles the
 * flags. A refusal prints its own text first and then takes the same path through the shared
 * error_record.
 */
#include "base/error_record.h"

#include <algorithm>
#include <cstdio>

#include "base/error_messages.h"
#include "base/file_handle.h"

error_record_t error_record;
// While this is null, messages go to the console alone.
file_handle* summary_log = nullptr;

namespace {

constexpr std::size_t text1_size = 59;
constexpr std::size_t text2_size = 1023;

const error_message_row* find_row(int code) {
  // Built once, on the first call. It holds pointers into the table, so the table's rows must not
  // move afterwards; codes without a row stay null.
  static const auto index = [] {
    // Sized by the table's largest code, so that a new row needs no other edit.
    int largest = 0;
    for (const auto& row : error_message_table()) largest = std::max(largest, row.code);
    std::vector<const error_message_row*> rows(static_cast<std::size_t>(largest) + 1, nullptr);
    for (const auto& row : error_message_table()) rows.at(static_cast<std::size_t>(row.code)) = &row;
    return rows;
  }();
  if (code < 1 || static_cast<std::size_t>(code) >= index.size()) return nullptr;
  return index[static_cast<std::size_t>(code)];
}

}  // namespace

// Longer texts are cut to the size limits. The stop and failed flags keep their values until the
// record is reported or cleared.
void error_record_t::set(int c, std::string_view t1, std::string_view t2, int i1, int i2) {
  code = c;
  text1.assign(t1.substr(0, text1_size));
  text2.assign(t2.substr(0, text2_size));
  int1 = i1;
  int2 = i2;
}

void error_record_t::clear() {
  code = 0;
  stop = 0;
  failed = 0;
}

bool is_warning_code(int code) {
  const error_message_row* row = find_row(code);
  return row != nullptr && row->warning;
}

std::string error_message(const error_record_t& record) {
  std::string msg;
  const error_message_row* row = find_row(record.code);
  if (row == nullptr) return msg;
  for (const message_piece& p : row->pieces) {
    switch (p.kind) {
      case message_piece::literal: msg += p.text; break;
      case message_piece::text1: msg += record.text1; break;
      case message_piece::text2: msg += record.text2; break;
      case message_piece::int1: msg += std::to_string(record.int1); break;
      case message_piece::int2: msg += std::to_string(record.int2); break;
      // The record carries no numbered fields, so such a piece adds nothing.
      case message_piece::field: break;
    }
  }
  return msg;
}

std::string reader_text(reader_msg code, std::initializer_list<std::string_view> fields) {
  // Indexed by the code's value, so that the rows may stand in any order.
  static const auto index = [] {
    std::vector<const reader_message_row*> rows;
    for (const auto& row : reader_message_table()) {
      const auto at = static_cast<std::size_t>(row.code);
      if (rows.size() <= at) rows.resize(at + 1, nullptr);
      rows[at] = &row;
    }
    return rows;
  }();
  const auto at = static_cast<std::size_t>(code);
  std::string text;
  if (at >= index.size() || index[at] == nullptr) return text;
  for (const message_piece& p : index[at]->pieces) {
    // A field the caller did not pass is left out of the text, and the pieces that draw on an
    // error record are skipped.
    if (p.kind == message_piece::literal) {
      text += p.text;
    } else if (p.kind == message_piece::field && static_cast<std::size_t>(p.index) < fields.size()) {
      text += fields.begin()[p.index];
    }
  }
  return text;
}

void print_message(file_handle* summary, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (summary != nullptr && summary->stream != nullptr)
    std::fwrite(text.data(), 1, text.size(), summary->stream);
}

void print_error_lines(file_handle* summary, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (summary != nullptr && summary->stream != nullptr)
    std::fwrite(text.data(), 1, text.size(), summary->stream);
}

// Always returns false, so that a reader can return the call's result as its own failure.
bool refuse_with_message(std::string_view text, std::string_view file, console_stream to) {
  std::string said(text);
  // The file refused is named, also by a text that leaves it out.
  if (!file.empty() && said.find(file) == std::string::npos) {
    said += "  (File: ";
    said += file;
    said += ")\n";
  }
  if (to == console_stream::error) {
    print_error_lines(summary_log, said);
  } else {
    print_message(summary_log, said);
    std::fflush(stdout);
  }
  error_record.set(own_message_code, {}, file);
  report_error(error_record);
  return false;
}

void report_error(error_record_t& record) {
  if (record.code > 0) {
    print_message(summary_log, "\n");
    // The stop is set before the lookup, so a code without a row still stops the run. A warning
    // takes stop back, but failed, once set by an error, stays until clear.
    record.stop = 1;
    const error_message_row* row = find_row(record.code);
    if (row != nullptr) {
      print_message(summary_log, error_message(record));
      if (row->warning) record.stop = 0;
    }
    if (record.stop) record.failed = 1;
  }
  // Resetting the code keeps report_pending from printing the same message twice.
  record.code = 0;
}

// With no code pending, the answer is still true if an earlier report left stop set.
bool report_pending(error_record_t& record) {
  if (record.code > 0) report_error(record);
  return record.stop != 0;
}
