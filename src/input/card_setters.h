// The cards of the project catalogue whose values need more than reading one
// value into one field: the words, the cards of n integers, the cards that set
// several fields, and the nutrient cards that write into the nutrient
// container. Each has the card_setter signature.
#pragma once

#include <string>
#include <string_view>

#include "input/card_catalogue.h"

// True when the text begins with a number: an optional sign, an optional
// decimal point and a digit.
bool reads_as_number(std::string_view text);

namespace card_setters {

int start_date(card_records& r, const card_row& row, std::string& rest);
int start_time(card_records& r, const card_row& row, std::string& rest);
int end_time(card_records& r, const card_row& row, std::string& rest);
int chan_explicit(card_records& r, const card_row& row, std::string& rest);
int interception(card_records& r, const card_row& row, std::string& rest);
int reten_depth(card_records& r, const card_row& row, std::string& rest);
int moisture(card_records& r, const card_row& row, std::string& rest);
int gw_boundfile(card_records& r, const card_row& row, std::string& rest);
int overtype(card_records& r, const card_row& row, std::string& rest);
int num_threads(card_records& r, const card_row& row, std::string& rest);
int richards_k_option(card_records& r, const card_row& row, std::string& rest);
int richards_c_option(card_records& r, const card_row& row, std::string& rest);
int richards_upper_option(card_records& r, const card_row& row, std::string& rest);
int init_swe_depth(card_records& r, const card_row& row, std::string& rest);
int rux_event_num(card_records& r, const card_row& row, std::string& rest);
int calib_comp_data(card_records& r, const card_row& row, std::string& rest);
int calib_obj_func(card_records& r, const card_row& row, std::string& rest);
int xybdyoutput_points(card_records& r, const card_row& row, std::string& rest);
int xybdyoutput_file(card_records& r, const card_row& row, std::string& rest);

// Nutrient cards: the slot follows from the card id.
int aq_env(card_records& r, const card_row& row, std::string& rest);
int ov_init(card_records& r, const card_row& row, std::string& rest);
int st_init(card_records& r, const card_row& row, std::string& rest);
int out_ov(card_records& r, const card_row& row, std::string& rest);
int out_st(card_records& r, const card_row& row, std::string& rest);
int out_hyd(card_records& r, const card_row& row, std::string& rest);
int sorption(card_records& r, const card_row& row, std::string& rest);

}  // namespace card_setters
