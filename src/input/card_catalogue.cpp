#include "input/card_catalogue.h"

#include <cctype>
#include <cstdio>

#include "input/text_reader.h"
#include "run/run_record.h"

namespace {

// The field a member pointer names in the three records; null for none.
template <class T>
T* field_at(const card_field<T>& f, card_records& r) {
  if (auto m = std::get_if<T project_cards::*>(&f)) return &(r.project.**m);
  if (auto m = std::get_if<T general_cards::*>(&f)) return &(r.general.**m);
  if (auto m = std::get_if<T precip_cards::*>(&f)) return &(r.precip.**m);
  return nullptr;
}

template <class T>
void store(const card_field<T>& f, card_records& r, const T& v) {
  if (T* p = field_at(f, r)) *p = v;
}

void lower_case(std::string& s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

const card_row* find_card_row(int id) {
  for (const card_row& row : card_table())
    if (row.id == id) return &row;
  return nullptr;
}

std::string card_keyword(const std::string& line) {
  std::string rest = line;
  std::string token;
  if (!next_token(rest, token)) return {};
  lower_case(token);
  return token;
}

int project_card_id(std::string& line) {
  std::string token;
  if (!next_token(line, token)) return card_id::ignored;
  lower_case(token);
  if (token.front() == '#') return card_id::ignored;
  // The token is already in lower case, so a whole, case-insensitive match is equality.
  for (const card_row& row : card_table())
    if (token == row.keyword) return row.id;
  if (run_record.msg_process == 0) std::printf("Warning: unknown card found in the project file: %s\n", token.c_str());
  return card_id::ignored;
}

std::string upper_keyword(std::string_view keyword) {
  std::string s(keyword);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string file_card_name(std::string project_cards::*member) {
  if (member == nullptr) return {};
  for (const card_row& row : card_table()) {
    if (row.kind != card_kind::file && row.kind != card_kind::file_flag) continue;
    const auto* m = std::get_if<std::string project_cards::*>(&row.text);
    if (m != nullptr && *m == member) return upper_keyword(row.keyword);
  }
  return {};
}

void store_card_defaults(card_records& records) {
  for (const card_row& row : card_table()) {
    if (!row.default_value) continue;
    store(row.value, records, static_cast<int>(*row.default_value));
    store(row.number, records, *row.default_value);
  }
}

int apply_card(const card_row& row, card_records& records, std::string& rest) {
  switch (row.kind) {
    case card_kind::none:
      break;
    case card_kind::flag:
      store(row.flag, records, row.flag_value);
      break;
    case card_kind::int_value: {
      int v = 0;
      next_int(rest, v);
      store(row.value, records, v);
      store(row.flag, records, 1);
      if (row.message != nullptr && run_record.msg_process == 0) output_printf(row.message, v);
      break;
    }
    case card_kind::number: {
      double v = 0.0;
      next_double(rest, v);
      store(row.number, records, v);
      store(row.flag, records, 1);
      if (row.message != nullptr && run_record.msg_process == 0) output_printf(row.message, v);
      break;
    }
    case card_kind::file:
    case card_kind::file_flag: {
      std::string name;
      next_token(rest, name);
      if (!row.prefix.empty()) name.insert(0, row.prefix);
      store(row.text, records, name);
      if (row.kind == card_kind::file_flag) store(row.flag, records, row.flag_value);
      break;
    }
    case card_kind::flag_int: {
      store(row.flag, records, row.flag_value);
      int v = 0;
      next_int(rest, v);
      store(row.value, records, v);
      break;
    }
    case card_kind::setter:
      return row.setter(records, row, rest);
  }
  return 0;
}
