// The event summary's constituent balances on a small run state: each
// error is (in - out) / in in percent, 0 when nothing came in, and the
// sections print their aligned lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "output/event_summary_parts.h"
#include "run/model_state.h"
#include "run/output_view_of.h"

namespace {

// Runs the constituent sections over a run state and hands back what they print, so that a test
// can compare text and state after one call. The writer works through a view of ms and stores the
// computed errors in ms.con_events, which is why the balance test reads errors[1] only after this
// returns. Each test starts from one_contaminant, fills in some amounts of constituent 1 and then
// calls this. The rewind between writing and reading is required on a stream used both ways.
std::string written(model_state& ms) {
  std::FILE* f = std::tmpfile();
  write_constituent_sections(f, view_of_summary(ms));
  std::string text;
  std::rewind(f);
  // The character is kept as an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// One contaminant on the overland without channels.
std::unique_ptr<model_state> one_contaminant() {
  std::unique_ptr<model_state> ms = init_model_state();
  ms->ov_con_trans = 1;
  ms->contaminants = 1;
  constituent_events& e = ms->con_events;
  // Constituents count from 1, so element 0 of type, name and amounts is a placeholder.
  e.type = {0, 1};
  e.name = {"", "atrazine"};
  // The amounts start at zero, so a term that a test leaves unset adds nothing to the balance.
  e.amounts.assign(2, {});
  return ms;
}

TEST(EventSummaryConstituents, OverlandBalanceErrorIsTheShareOfTheInputsUnaccounted) {
  struct row {
    double initial, precipitation, final_mass, outlet, decay, error;
  };
  // Worked from the second row: in is 10 + 5 = 15, out is 11 + 3 = 14, so 1 of 15 is missing and
  // the error is 6.6667 percent. The last row has 2 left over but no input, and expects 0 rather
  // than a division by zero.
  const row rows[] = {
      {10.0, 5.0, 12.0, 3.0, 0.0, 0.0},             // closes
      {10.0, 5.0, 11.0, 3.0, 0.0, 100.0 / 15.0},    // 1 kg of 15 unaccounted
      {10.0, 5.0, 11.0, 3.0, 1.0, 0.0},             // the decay accounts for it
      {0.0, 0.0, 2.0, 0.0, 0.0, 0.0},               // nothing came in: 0
  };
  for (const row& r : rows) {
    std::unique_ptr<model_state> ms = one_contaminant();
    auto& a = ms->con_events.amounts[1];
    a[ov_initial] = r.initial;
    a[ov_precipitation] = r.precipitation;
    a[ov_final] = r.final_mass;
    a[ov_outlet] = r.outlet;
    a[ov_decay] = r.decay;
    const std::string text = written(*ms);
    EXPECT_NEAR(ms->con_events.errors[1].overland, r.error, 1e-12) << text;
    char line[128];
    // The printed error has four decimals, so the text is matched on the rounded value while the
    // stored one is held to 1e-12.
    std::snprintf(line, sizeof line, "%14.4lf\n", r.error);
    EXPECT_NE(text.find("Dissolved mass balance error "), std::string::npos) << text;
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

TEST(EventSummaryConstituents, OverlandSectionListsItsLinesInOrder) {
  std::unique_ptr<model_state> ms = one_contaminant();
  ms->con_events.amounts[1][ov_initial] = 1.5;
  const std::string text = written(*ms);
  // The label with its trailing blank is 35 characters long, and dots fill it up to column 50.
  const std::string dots(50 - 35, '.');
  EXPECT_EQ(text.substr(0, text.find("Final Dissolved")),
            "\n \nOverland Contaminant Transport Summary for atrazine \nAmounts are total mass for event in (Kg) \n \n"
            "Initial Dissolved Mass on Overland " + dots + "              1.50\n");
  // Each search starts at the previous match, so a label printed too early is not found and the
  // test fails.
  std::size_t from = 0;
  for (const char* label : {"Final Dissolved Mass on Overland", "Initial undissolved mass", "Point source mass gain",
                            "Precipitation gain", "Uptake from soil", "Infiltration", "Outlet flux", "Decay loss",
                            "Negative mass", "Dissolved mass balance error"}) {
    const std::size_t at = text.find(label, from);
    ASSERT_NE(at, std::string::npos) << label << "\n" << text;
    from = at;
  }
}

}  // namespace
