/*
 * Turns the text after a card's keyword into fields of the project, general and nutrient records,
 * for cards that hold words, several numbers, or either a number or a map name. A setter returns
 * false when it refuses the card. The table row passed in carries the id, flag value and allowed
 * range, which lets one setter serve several keywords. The helpers at the top do the shared
 * reading. Most nutrient setters write into a container that must exist before their card is read;
 * the sorption cards create their own array on first use.
 */
#include "input/card_setters.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/run_record.h"
#include "base/thread_count.h"
#include "base/vok_cards.h"

namespace {

// Looks only at an optional sign and the first digit after it, so "2", "-1" and "2x" all count. It
// decides which way a value is read, not whether it is valid; the caller still has to convert the
// whole token.
bool reads_as_integer(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // The cast is needed because isdigit is undefined for a negative char, which a letter outside
  // ASCII can be. A lone sign or an empty text fails the length test first.
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// The first four letters of the word in lower case.
std::string word_head(const std::string& word) {
  // substr shortens by itself when the word has fewer than four letters, and an empty word gives
  // an empty head, which matches none of the words the setters compare it with.
  std::string head = word.substr(0, 4);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head;
}

// The n whole numbers of a card, each of them given; anything after them is
// refused.
template <std::size_t N>
bool read_ints(const card_row& row, std::array<int, N>& values, std::string& rest) {
  // Kept before reading starts, because the reads below use up the text in rest while the messages
  // have to quote the card's whole value.
  const std::string value = value_text(rest);
  // The numbers go into a copy, so a card that fails part of the way through leaves the earlier
  // values in place instead of a mix of old and new.
  std::array<int, N> read = values;
  for (int& v : read) {
    bool given = false;
    if (!read_card_whole(row, rest, v, &given)) return false;
    // No value at all and too few values get different messages. END_TIME 2000 1 2 fails at its
    // fourth number as holding fewer than 5, since N is the length of the array being filled.
    if (!given && value.empty()) return refuse_missing_value(row);
    if (!given)
      return refuse_card_value(row, value, "holds fewer than the " + std::to_string(N) + " whole numbers the card takes");
  }
  values = read;
  return card_line_ends(row, value, rest);
}

// A nutrient card needs the container; without it the card fails with code 79
// naming the card's family.
vok_container* container_or_fail(card_records& r, const char* family) {
  // The NUTRIENTS card starts this container, so it has to come before the cards that need it.
  // Callers must test for null and return false; the error is already set by then.
  if (!r.project.nutrient_container) {
    error_record.set(err_nutrients_card_first, family);
    return nullptr;
  }
  // The record keeps ownership; the pointer is only for use inside the setter that asked for it.
  return r.project.nutrient_container.get();
}

// "nan" or "inf" (any case, signed, "infinity" too): the words a program
// writes for a value that is no finite number.
bool names_no_number(std::string token) {
  // Takes off a single sign. The comparison below is then with the whole token, so "-INF" matches,
  // while a map called "nano.asc" does not and stays a map name.
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) token.erase(0, 1);
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return token == "nan" || token == "inf" || token == "infinity";
}

// An input slot: a number gives mode 3 with the value, another value mode 1
// with the value as a map name, no value mode 2. A value that begins as a
// number must be one.
bool read_input_slot(const card_row& row, vok_input_slot& slot, std::string& rest) {
  std::string token;
  if (!next_token(rest, token)) {
    slot.mode = 2;
  } else if (reads_as_number(token) || names_no_number(token)) {
    // "nan" and "inf" are values written in place of a number, not map names.
    if (!card_real_of(row, token, slot.value) || !card_value_in_range(row, token, slot.value)) return false;
    // Set only after the number has been read and found within the row's range, so a refused card
    // does not switch the slot to a uniform value.
    slot.mode = 3;
  } else {
    slot.mode = 1;
    slot.map_name = token;
  }
  return true;
}

// An output card: the species' flag and its file name.
void read_output_slot(vok_output_slot& slot, std::string& rest) {
  next_token(rest, slot.file_name);
  // The flag is set whether or not a file name follows the keyword.
  slot.on = 1;
}


// A value that is not among the card's words.
bool refuse_word(const card_row& row, const std::string& value, const char* allowed) {
  // The allowed words are passed in as text for the message only. Each setter compares the words
  // itself, so a new word has to be added in both places.
  return refuse_card_value(row, value, std::string("is not one of the words it takes: ") + allowed);
}

}  // namespace

namespace card_setters {

// The array's length sets how many numbers the card must have, here year, month and day. Whether
// they form a real date is judged later by card_date_fault.
bool start_date(card_records& r, const card_row& row, std::string& rest) {
  return read_ints(row, r.general.start_date, rest);
}

bool start_time(card_records& r, const card_row& row, std::string& rest) {
  return read_ints(row, r.general.start_time, rest);
}

// Takes all five numbers, year to minute; a date without a time of day is refused, so midnight has
// to be written as 0 0.
bool end_time(card_records& r, const card_row& row, std::string& rest) {
  return read_ints(row, r.general.end_time, rest);
}

// Serves both CHAN_EXPLIC and DIFFUSIVE_WAVE. The other channel cards store their own numbers in
// the same chan_method field, so the setting made last is the one that stays. The second field is
// the one the NON_ORTHO_CHANNELS card also sets.
bool chan_explicit(card_records& r, const card_row&, std::string&) {
  r.general.chan_method = 3;
  r.project.non_ortho_channels = 1;
  return true;
}

// Raises the flags of both interception maps without naming either; the names come from the
// STORAGE_CAPACITY and INTERCEPTION_COEFF cards, which raise the same flags.
bool interception(card_records& r, const card_row&, std::string&) {
  r.project.storage_capacity_on = 1;
  r.project.interception_coeff_on = 1;
  return true;
}

bool reten_depth(card_records& r, const card_row& row, std::string& rest) {
  std::string token;
  next_token(rest, token);
  // A number here means the user wanted the RETENTION card. It is accepted with a warning and
  // stored in that card's two fields, leaving the map name and its flag alone.
  if (reads_as_number(token)) {
    double depth = 0.0;
    if (!card_real_of(row, token, depth)) return false;
    // Only process 0 prints, so a run of several processes shows the warning once.
    if (run_record.msg_process == 0)
      std::printf(
          "Warning: Incorrect use of RETEN_DEPTH card\n  Usage: RETEN_DEPTH <filename>-or-\nRETENTION <value>  "
          "-or-\nRETEN_DEPTH \n  Using %lf for the uniform retention depth\n\n",
          depth);
    r.project.retention = depth;
    r.project.retention_on = 1;
  } else {
    r.project.reten_depth = token;
    r.project.reten_depth_on = 1;
  }
  return true;
}

// The flag goes up even when no name follows, and the name held so far is then kept. GW_BOUNDFILE
// differs: without a name it changes nothing.
bool moisture(card_records& r, const card_row&, std::string& rest) {
  std::string token;
  if (next_token(rest, token)) r.project.moisture = token;
  r.project.moisture_on = 1;
  return true;
}

bool gw_boundfile(card_records& r, const card_row&, std::string& rest) {
  std::string token;
  if (next_token(rest, token)) {
    r.project.gw_boundfile = token;
    r.project.gw_boundfile_on = 1;
  }
  return true;
}

// The team size: a whole number of threads, 1 or more.
bool num_threads(card_records& r, const card_row& row, std::string& rest) {
  std::string token;
  next_token(rest, token);
  const int n = parse_thread_count(token);
  // The lower bound of 1 comes from the row's range in the card table, not from a number written
  // here, so the two cannot drift apart.
  if (!row.range.holds(n)) return refuse_card_value(row, token, "is not a whole number of threads, 1 or more");
  r.project.num_threads = n;
  return true;
}

bool overtype(card_records& r, const card_row& row, std::string& rest) {
  std::string token;
  // A card without a value is accepted and leaves the scheme as it was; the table gives 2 as its
  // default.
  if (!next_token(rest, token)) return true;
  // The schemes by number and by word; anything else would leave the
  // overland water unrouted or silently take the default scheme.
  if (reads_as_integer(token)) {
    int scheme = 0;
    if (!whole_of(token, scheme) || !row.range.holds(scheme))
      return refuse_word(row, token, "explicit, ade, ade-pc (or 1, 2, 3)");
    r.project.overtype = scheme;
    return true;
  }
  // Lowered in a copy, so that "ADE-PC" is accepted while a refusal still quotes the word as the
  // user typed it.
  std::string word = token;
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "explicit")
    r.project.overtype = 1;
  else if (word == "ade")
    r.project.overtype = 2;
  else if (word == "ade-pc")
    r.project.overtype = 3;
  else
    return refuse_word(row, token, "explicit, ade, ade-pc (or 1, 2, 3)");
  return true;
}

// Only the first four letters count, in any case: "Geometric" and "GEOM" both store 2. A card
// without a word has an empty head and is refused.
bool richards_k_option(card_records& r, const card_row& row, std::string& rest) {
  std::string token;
  next_token(rest, token);
  const std::string head = word_head(token);
  if (head == "geom")
    r.project.richards_k_option = 2;
  else if (head == "arit")
    r.project.richards_k_option = 1;
  else
    return refuse_word(row, token, "geometric, arithmetic");
  return true;
}

// Works on four letters as well: "brooks" gives 1 and "havercamp" gives 2; any other head is
// refused.
bool richards_c_option(card_records& r, const card_row& row, std::string& rest) {
  std::string token;
  next_token(rest, token);
  const std::string head = word_head(token);
  if (head == "have")
    r.project.richards_c_option = 2;
  else if (head == "broo")
    r.project.richards_c_option = 1;
  else
    return refuse_word(row, token, "brooks, havercamp");
  return true;
}

// Does not refuse a word. "green_ampt" gives 2, "average" gives 3, and any other word, or none,
// gives 0. The table's default of 1 is not among the values this setter stores, so it stands for a
// card that was not given.
bool richards_upper_option(card_records& r, const card_row&, std::string& rest) {
  std::string token;
  next_token(rest, token);
  const std::string head = word_head(token);
  if (head == "gree")
    r.project.richards_upper_option = 2;
  else if (head == "aver")
    r.project.richards_upper_option = 3;
  else
    r.project.richards_upper_option = 0;
  return true;
}

// Stores either a uniform depth or a map name, with the mode numbers read_input_slot also uses: 3
// for a number, 1 for a map. The mode is set to 3 only after the number has been read.
bool init_swe_depth(card_records& r, const card_row& row, std::string& rest) {
  std::string token;
  next_token(rest, token);
  if (reads_as_number(token)) {
    if (!card_real_of(row, token, r.project.init_swe_depth_value)) return false;
    r.project.init_swe_depth = 3;
  } else {
    r.project.init_swe_depth = 1;
    r.project.init_swe_depth_map = token;
  }
  return true;
}

bool rux_event_num(card_records& r, const card_row& row, std::string& rest) {
  int v = -1;
  const std::string value = value_text(rest);
  // Both checks come before anything is stored, so a value that cannot be read, or extra text
  // after it, leaves the event number and its flag untouched.
  if (!read_card_whole(row, rest, v) || !card_line_ends(row, value, rest)) return false;
  r.project.rux_event_num = v;
  r.project.rux_event_num_on = 1;
  return true;
}

bool calib_comp_data(card_records& r, const card_row&, std::string& rest) {
  // Compares the start of the text and minds the case: "DAILY" followed by more text is accepted,
  // "daily" is not. A refusal stores 2, the same value as the table's default.
  if (rest.starts_with("DAILY")) {
    r.project.calib_comp_data = 0;
  } else if (rest.starts_with("EVENT")) {
    r.project.calib_comp_data = 1;
  } else {
    r.project.calib_comp_data = 2;
    error_record.set(err_calib_comp_data);
    return false;
  }
  return true;
}

bool calib_obj_func(card_records& r, const card_row&, std::string& rest) {
  // Needs the whole remaining text to equal the word, so anything after RMSE or HMLE makes the
  // card fail. As with CALIB_COMP_DATA, a refusal leaves the field at 2.
  if (rest == "RMSE") {
    r.project.calib_obj_func = 0;
  } else if (rest == "HMLE") {
    r.project.calib_obj_func = 1;
  } else {
    r.project.calib_obj_func = 2;
    error_record.set(err_calib_obj_func);
    return false;
  }
  return true;
}

bool xybdyoutput_points(card_records& r, const card_row& row, std::string& rest) {
  next_token(rest, r.project.xy_output.source_file);
  r.project.xy_output.output_on = 1;
  // Two keywords share this setter and differ only in the flag value of their row: 0 for a file of
  // points, 1 for a mask. Both write the same fields, so the later one replaces the earlier.
  r.project.xy_output.source_kind = row.flag_value;
  return true;
}

bool xybdyoutput_file(card_records& r, const card_row& row, std::string& rest) {
  xy_output& x = r.project.xy_output;
  // The card id picks the field: 382 the overland file, 383 the groundwater file, and any other id
  // the stream file, which is 384 in the table. Another keyword using this setter would need a
  // test of its own.
  std::string& name = row.id == 382 ? x.ov_output_name : row.id == 383 ? x.gw_output_name : x.st_output_name;
  next_token(rest, name);
  return true;
}

bool aq_env(card_records& r, const card_row&, std::string& rest) {
  vok_container* v = container_or_fail(r, "AQ_ENV");
  if (v == nullptr) return false;
  next_token(rest, v->aq_env);
  return true;
}

// Serves a run of consecutive ids, with the distance from the first id as the slot. OV_INIT_NH4
// (286) therefore lies two slots after OV_INIT_NO2 (284). Changing the ids or their order in the
// table moves values to other slots; at() throws if an id falls outside the array.
bool ov_init(card_records& r, const card_row& row, std::string& rest) {
  vok_container* v = container_or_fail(r, "OV_INIT_XXX");
  if (v == nullptr) return false;
  return read_input_slot(row, v->ov_inputs.at(static_cast<std::size_t>(row.id - card_id::first_ov_init)), rest);
}

// Same slot rule as ov_init, with the stream ids and the stream input array. The value may be a
// number, a map name or missing.
bool st_init(card_records& r, const card_row& row, std::string& rest) {
  vok_container* v = container_or_fail(r, "ST_INIT_XXX");
  if (v == nullptr) return false;
  return read_input_slot(row, v->st_inputs.at(static_cast<std::size_t>(row.id - card_id::first_st_init)), rest);
}

// The three output setters find their slot from the id in the same way and differ only in the
// array and the first id. Their order must match the species order of the table rows.
bool out_ov(card_records& r, const card_row& row, std::string& rest) {
  vok_container* v = container_or_fail(r, "OUT_OV_XXX");
  if (v == nullptr) return false;
  read_output_slot(v->ov_outputs.at(static_cast<std::size_t>(row.id - card_id::first_out_ov)), rest);
  return true;
}

bool out_st(card_records& r, const card_row& row, std::string& rest) {
  vok_container* v = container_or_fail(r, "OUT_ST_XXX");
  if (v == nullptr) return false;
  read_output_slot(v->st_outputs.at(static_cast<std::size_t>(row.id - card_id::first_out_st)), rest);
  return true;
}

bool out_hyd(card_records& r, const card_row& row, std::string& rest) {
  vok_container* v = container_or_fail(r, "OUT_HYD_XXX");
  if (v == nullptr) return false;
  read_output_slot(v->hyd_outputs.at(static_cast<std::size_t>(row.id - card_id::first_out_hyd)), rest);
  return true;
}

bool sorption(card_records& r, const card_row& row, std::string& rest) {
  // Ids 372-377 are the Km cards (slots 0-5), 366-371 the Koc cards (slots 6-11).
  const int slot = row.id >= 372 ? row.id - 372 : row.id - 366 + 6;
  // Made by whichever sorption card comes first and shared by the later ones. make_unique fills it
  // with zeros, so a coefficient whose card is not given reads as 0.
  if (!r.project.vok_sorption_coefs) r.project.vok_sorption_coefs = std::make_unique<std::array<double, 12>>();
  double v = 0.0;
  const std::string value = value_text(rest);
  if (!read_card_real(row, rest, v) || !card_line_ends(row, value, rest)) return false;
  // DP_KM (377) lands in slot 5 and NO2_KOC (366) in slot 6, so the two groups meet without
  // overlapping. The value is stored only once the line has been read to its end.
  r.project.vok_sorption_coefs->at(static_cast<std::size_t>(slot)) = v;
  return true;
}

}  // namespace card_setters
