// The table of infiltration methods: every row reached from its card value,
// each card of the card table that chooses a method tied to its row, and the
// rows' answers consistent with one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "input/card_catalogue.h"
#include "base/cards.h"
#include "subsurface/infil_method.h"
#include "subsurface/soil_zone_layout.h"

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

const card_field<int> method_field{&general_cards::infil_method};

TEST(InfilMethods, EveryRowIsFoundByItsCardValueAndAnUnknownValueIsNone) {
  std::set<int> values;
  for (const infil_method& m : infil_methods()) {
    const int value = static_cast<int>(m.type);
    EXPECT_TRUE(values.insert(value).second) << m.card << ": two rows of one type";
    EXPECT_NE(m.type, infil_type::none) << m.card;
    EXPECT_EQ(&infil_method_of(value), &m) << m.card;
    EXPECT_EQ(&infil_method_of(m.type), &m) << m.card;
  }
  EXPECT_EQ(values.size(), 4u);
  // No card, or a value no row holds, is no method, never a neighbour's row.
  for (int value : {0, -1, *values.rbegin() + 1})
    EXPECT_EQ(&infil_method_of(value), &no_infiltration) << value;
  EXPECT_EQ(&infil_method_of(infil_type::none), &no_infiltration);
}

TEST(InfilMethods, EachMethodsCardStoresItsTypeAndEveryMethodCardHasARow) {
  for (const infil_method& m : infil_methods()) {
    const auto rows = card_table();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const card_row& r) { return r.keyword == lower(m.card); });
    ASSERT_NE(row, rows.end()) << m.card << " is not in the card table";
    EXPECT_EQ(row->kind, card_kind::flag) << m.card;
    EXPECT_TRUE(row->flag == method_field) << m.card << " stores elsewhere than infil_method";
    EXPECT_EQ(row->flag_value, static_cast<int>(m.type)) << m.card;
  }
  // A card that chooses a method without a row would run with none.
  for (const card_row& r : card_table()) {
    if (!(r.flag == method_field)) continue;
    EXPECT_NE(&infil_method_of(r.flag_value), &no_infiltration) << r.keyword << " has no method row";
  }
}

TEST(InfilMethods, TheRowsAnswersAgree) {
  for (const infil_method& m : infil_methods()) {
    SCOPED_TRACE(m.card);
    EXPECT_NE(m.step, nullptr);
    EXPECT_NE(m.hot_start, nullptr);
    EXPECT_NE(std::string(m.name), "");
    const std::string line = m.summary_line;
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    // Soil properties come from the cell maps or from a soil table, never both.
    EXPECT_NE(m.green_ampt_maps, m.soil_types);
    EXPECT_TRUE(!m.pore_maps || m.green_ampt_maps);
    // The water a zone or a column holds carries over; nothing else does.
    EXPECT_EQ(m.keeps_soil_water, m.soil_zone || m.profile);
    EXPECT_FALSE(m.soil_zone && m.profile);
    // Events run only with a method, and its hooks set the basin's soil water
    // at their start and end.
    EXPECT_NE(m.start_event, nullptr);
    EXPECT_NE(m.end_event, nullptr);
    // The surface restart runs for a soil zone alone, and every zone restarts.
    EXPECT_EQ(m.surface_restart != nullptr, m.soil_zone);
    // A zone is laid out by its method: the zone's set-up, the aquifer and
    // evapotranspiration call every part of the layout.
    ASSERT_EQ(m.zone != nullptr, m.soil_zone);
    if (m.zone) {
      EXPECT_TRUE(m.zone->layers && m.zone->contents && m.zone->fill_stores && m.zone->et_soil);
    }
    // The starting volumes take a zone's water themselves; a column's, and
    // what the plain method's profiles hold above their fronts (a hot start's),
    // from its hook.
    EXPECT_EQ(m.init_volume != nullptr, !m.soil_zone);
  }
  // Without a method nothing is read, kept or run, and the summary says nothing.
  EXPECT_FALSE(no_infiltration.green_ampt_maps || no_infiltration.soil_types || no_infiltration.keeps_soil_water);
  EXPECT_EQ(no_infiltration.step, nullptr);
  EXPECT_EQ(no_infiltration.hot_start, nullptr);
  EXPECT_TRUE(!no_infiltration.init_state && !no_infiltration.init_volume && !no_infiltration.start_event &&
              !no_infiltration.end_event && !no_infiltration.surface_restart && !no_infiltration.zone);
  EXPECT_EQ(std::string(no_infiltration.summary_line), "");
}

}  // namespace
