// The cards of the project catalogue whose values need more than reading one
// value into one field: the words, the cards of n integers, the cards that set
// several fields, and the nutrient cards that write into the nutrient
// container. Each has the card_setter signature.
#pragma once

#include <string>
#include <string_view>

#include "input/card_catalogue.h"

namespace card_setters {

bool start_date(card_records& r, const card_row& row, std::string& rest);
bool start_time(card_records& r, const card_row& row, std::string& rest);
bool end_time(card_records& r, const card_row& row, std::string& rest);
bool chan_explicit(card_records& r, const card_row& row, std::string& rest);
bool interception(card_records& r, const card_row& row, std::string& rest);
bool reten_depth(card_records& r, const card_row& row, std::string& rest);
bool moisture(card_records& r, const card_row& row, std::string& rest);
bool gw_boundfile(card_records& r, const card_row& row, std::string& rest);
bool overtype(card_records& r, const card_row& row, std::string& rest);
bool num_threads(card_records& r, const card_row& row, std::string& rest);
bool richards_k_option(card_records& r, const card_row& row, std::string& rest);
bool richards_c_option(card_records& r, const card_row& row, std::string& rest);
bool richards_upper_option(card_records& r, const card_row& row, std::string& rest);
bool init_swe_depth(card_records& r, const card_row& row, std::string& rest);
bool rux_event_num(card_records& r, const card_row& row, std::string& rest);
bool calib_comp_data(card_records& r, const card_row& row, std::string& rest);
bool calib_obj_func(card_records& r, const card_row& row, std::string& rest);
bool xybdyoutput_points(card_records& r, const card_row& row, std::string& rest);
bool xybdyoutput_file(card_records& r, const card_row& row, std::string& rest);

// Nutrient cards: the slot follows from the card id.
bool aq_env(card_records& r, const card_row& row, std::string& rest);
bool ov_init(card_records& r, const card_row& row, std::string& rest);
bool st_init(card_records& r, const card_row& row, std::string& rest);
bool out_ov(card_records& r, const card_row& row, std::string& rest);
bool out_st(card_records& r, const card_row& row, std::string& rest);
bool out_hyd(card_records& r, const card_row& row, std::string& rest);
bool sorption(card_records& r, const card_row& row, std::string& rest);

}  // namespace card_setters
