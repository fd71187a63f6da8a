// The end-of-run constituent summaries on a small run state: the final
// masses gathered from the cells and the lakes, each balance error
// (in - out) / in in percent with its floor, the blocks each kind of
// constituent gets and their exact lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "output/run_summary_transport.h"
#include "run/constituents_view_of.h"
#include "run/model_state.h"
#include "run/output_verbs.h"
#include "run/output_view_of.h"
#include "transport/constituent_arrays.h"

namespace {

// Returns the summary as text. The call also stores the final masses and the errors in the state,
// so tests read those after it, and some call it for that alone.
std::string written(model_state& ms) {
  std::FILE* f = std::tmpfile();
  write_run_constituent_summary(f, view_of_summary(ms), transport_stores_of(ms));
  std::string text;
  // A stream opened for update must be repositioned between writing and reading; this also takes
  // it back to the start of the text.
  std::rewind(f);
  // The character is held as an int so that the end mark stays distinct from every byte value.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// Counts the places where part begins. The search goes on one character after each hit, so
// overlapping hits would count too.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Overland constituents on two cells without soil transport: `contaminants`
// contaminants, then the nutrient species and pools when asked.
std::unique_ptr<model_state> overland_run(int contaminants, bool nutrients = false, bool soil = false) {
  // The sizes and switches are set before the arrays are made, because the allocation is given a
  // view of this state and takes the soil pools from it: no argument asks for them.
  std::unique_ptr<model_state> ms = init_model_state();
  ms->num_cells = 2;
  ms->gridsize = 10.0;
  ms->project.soil_con_trans = soil ? 1 : 0;
  ms->project.nutrients = nutrients ? 1 : 0;
  ms->num_soil_layers = soil ? 2 : 0;
  alloc_constituent_arrays(view_of_constituents(*ms), contaminants, 2, 0);
  // The second call adds the nutrients behind the contaminants already there. With one contaminant
  // that makes it number 1, and the species start at 2.
  if (nutrients) alloc_constituent_arrays(view_of_constituents(*ms), 0, 2, 1);
  ms->ov_con_trans = 1;
  ms->contaminants = 1;
  ms->nutrient_switch = 1;
  ms->nutrients = nutrients ? 1 : 0;
  // Constituents are numbered from 1, so the first entry is a blank that keeps the names in step
  // with the numbers.
  ms->contam_descriptions = {"", "atrazine", "bromide"};
  return ms;
}

// What stays on the cells at the end: 3 kg dissolved on cell 1, 1 kg held
// by the land of cell 2.
void final_cells(model_state& ms, int c) {
  // Masses on the cells are in grams and the summary is in kilograms, so 3000 is reported as 3.00.
  ms.ov_mass.at(c, 1) = 3000.0;
  ms.land_mass.at(c, 2) = 1000.0;
}

TEST(RunConstituentSummary, GlobalErrorCountsEveryWayInAndOut) {
  struct row {
    const char* what;
    double initial, precipitation, out, decay, infiltrated, groundwater;
    // Says whether groundwater exchange counts. A gain of 1 then makes 8 in, matched by 4 + 3 + 1;
    // with the switch off the same gain is left out and 7 in matches 4 + 2 + 1.
    bool stream_loss;
    // The printed outflow gathers what leaves the watershed: the outlet, infiltration and a loss
    // to groundwater. An outlet of 1 with 1 infiltrated prints 2.00; decay has its own place and
    // is not in it.
    double error, printed_out;
  };
  // The cells end with 4 kg.
  const row rows[] = {
      {"closes", 5.0, 2.0, 2.0, 1.0, 0.0, 0.0, false, 0.0, 2.0},
      {"1 kg of 7 unaccounted", 5.0, 2.0, 2.0, 0.0, 0.0, 0.0, false, 100.0 / 7.0, 2.0},
      {"infiltration leaves the watershed", 5.0, 2.0, 1.0, 1.0, 1.0, 0.0, false, 0.0, 2.0},
      {"a loss to groundwater leaves it", 5.0, 2.0, 1.0, 1.0, 0.0, -1.0, true, 0.0, 2.0},
      {"a gain from groundwater comes in", 5.0, 2.0, 3.0, 1.0, 0.0, 1.0, true, 0.0, 3.0},
      {"groundwater not counted without its cards", 5.0, 2.0, 2.0, 1.0, 0.0, 1.0, false, 0.0, 2.0},
      {"nothing came in", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, false, 0.0, 0.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::unique_ptr<model_state> ms = overland_run(1);
    // The 4 kg are on the cells in each row, also in the last, where nothing came in. There the
    // error has no mass to be taken against and is 0.
    final_cells(*ms, 1);
    ms->chan_explicit = 1;
    ms->stream_loss = r.stream_loss ? 1 : 0;
    ms->GLOBAL_MASS_INIT[1] = r.initial;
    ms->global_precip_mass[1] = r.precipitation;
    ms->GLOBAL_MASS_OUT[1] = r.out;
    ms->GLOBAL_MASS_DECAY[1] = r.decay;
    ms->OV_INFIL_MASS[1] = r.infiltrated;
    ms->GLOBAL_GW_MASS[1] = r.groundwater;
    const std::string text = written(*ms);
    EXPECT_NEAR(ms->GLOBAL_MASS_CON_ERROR[1], r.error, 1e-12) << text;
    // The overland block prints an error line of the same form, so the search is limited to the
    // global section.
    const std::string global = text.substr(text.find("Global Transport Summaries"));
    char line[160];
    std::snprintf(line, sizeof line, "Total final Mass              %14.2lf \n", 4.0);
    EXPECT_NE(global.find(line), std::string::npos) << global;
    std::snprintf(line, sizeof line, "Total mass out of system      %14.2lf \n", r.printed_out);
    EXPECT_NE(global.find(line), std::string::npos) << global;
    std::snprintf(line, sizeof line, "Contam mass balance error       %14.4lf percent \n", r.error);
    EXPECT_NE(global.find(line), std::string::npos) << global;
  }
}

// The balance covers the dissolved mass. The undissolved 1 kg is printed beside it but is not part
// of the 7 kg in.
TEST(RunConstituentSummary, OverlandBlockOfAContaminantWithoutChannels) {
  std::unique_ptr<model_state> ms = overland_run(1);
  final_cells(*ms, 1);
  ms->OV_MASS_INIT[1] = 5.0;
  ms->OV_LAND_MASS_INIT[1] = 1.0;
  ms->OV_PRECIP_MASS[1] = 2.0;
  ms->OV_INFIL_MASS[1] = 1.0;
  ms->OV_UPTAKE_MASS[1] = -0.25;  // handed back to the land: an output
  ms->OV_MASS_OUT[1] = 2.5;
  ms->OV_MASS_DECAY[1] = 0.5;
  // in 5 + 2 = 7, out 1 + 3 + 0.25 + 2.5 + 0.5 = 7.25.
  const double error = -0.25 / 7.0 * 100.0;
  const std::string text = written(*ms);
  // The error is negative, about -3.5714 percent, because more is accounted for on the way out
  // than came in.
  EXPECT_NEAR(ms->OV_MASS_ERROR[1], error, 1e-12);
  char last[96];
  std::snprintf(last, sizeof last, "Contam mass balance error       %14.4lf percent \n", error);
  // The block is cut from its heading to the global one, so that its lines, blanks and trailing
  // spaces are compared exactly, and the text before it must be the section title alone.
  const std::size_t from = text.find("\n\nOverland Constituent");
  ASSERT_NE(from, std::string::npos) << text;
  EXPECT_EQ(text.substr(0, from),
            "\n\n\n *************   Overland Transport Summaries   **************** \n\n");
  EXPECT_EQ(text.substr(from, text.find("\n\n *************   Global") - from),
            "\n\nOverland Constituent Transport Summary for Constituent     1 (atrazine)\n"
            "Amounts are total for simulations in (Kg) \n \n"
            "Initial Dissolved mass on ov            5.00 \n"
            "Final Dissolved mass on ov              3.00 \n"
            "\n"
            "Initial undissolved mass                1.00 \n"
            "Final undissolved mass                  1.00 \n"
            "\n"
            "Point source mass gain                  0.00 \n"
            "Precipitation mass gain                 2.00 \n"
            "Uptake from soil                       -0.25 \n"
            "\n"
            "Mass loss to infiltration               1.00 \n"
            "Outlet mass flux                        2.50 \n"
            "Mass decay loss on overland             0.50 \n"
            "\n"
            "\n" + std::string(last));
  // The watershed holds the cells' water and their land.
  EXPECT_DOUBLE_EQ(ms->GLOBAL_MASS_FINAL[1], 4.0);
  // The land's mass is kept apart from the dissolved mass, and converted from 1000 g to 1 kg.
  EXPECT_DOUBLE_EQ(ms->OV_LAND_MASS_FINAL[1], 1.0);
}

TEST(RunConstituentSummary, CellsInAChannelLakeHoldNoOverlandMass) {
  std::unique_ptr<model_state> ms = overland_run(1);
  final_cells(*ms, 1);
  ms->chan_lakes_on = 1;
  alloc_1d_int(ms->lake_mask, 2, "lake_mask");
  // Cells are numbered from 1. What lies in a cell under a lake is the lake's to report, so
  // counting it overland as well would count it twice.
  ms->lake_mask[1] = 1;  // the lake covers cell 1 and its 3 kg
  written(*ms);
  // The 3 kg of cell 1 drop out of the overland mass. The 1 kg held by the land of cell 2, which
  // no lake covers, is all that the watershed total keeps.
  EXPECT_DOUBLE_EQ(ms->OV_MASS_FINAL[1], 0.0);
  EXPECT_DOUBLE_EQ(ms->GLOBAL_MASS_FINAL[1], 1.0);
}

TEST(RunConstituentSummary, EachKindOfConstituentGetsItsBlocks) {
  // One contaminant, the nine aquatic species (2..10) and, with soil
  // transport, the four soil pools (11..14); channel transport on.
  std::unique_ptr<model_state> ms = overland_run(1, true, true);
  // Checked with an assertion that ends the test, since the numbers used below and the block
  // counts rest on 1 + 9 + 4 constituents.
  ASSERT_EQ(ms->num_constituents, 14);
  ms->chan_con_trans = 1;
  ms->chan_explicit = 1;
  // Species 2 gains 3 and loses 1, a net of 2.00; species 3 just loses 0.5, a net of -0.50. A sum
  // over both would be 1.50 and match neither.
  ms->global_vok_gain_mass[2] = 3.0;
  ms->global_vok_loss_mass[2] = 1.0;
  ms->global_vok_loss_mass[3] = 0.5;
  ms->vok_state.overland.dmdt_in = 1.25;
  ms->vok_state.overland.dmdt_out = 0.5;
  const std::string text = written(*ms);
  const std::size_t soil = text.find("Soil Contaminant Transport Summary \n \n");
  const std::size_t overland = text.find("Overland Transport Summaries");
  const std::size_t channel = text.find("Channel Transport Summaries");
  const std::size_t global = text.find("Global Transport Summaries");
  const std::size_t rates = text.find("VOK dm/dt Summary\n");
  // The sections are cut out below by subtracting these positions, which are unsigned. A wrong
  // order would give a huge length, so the test stops here first.
  ASSERT_TRUE(soil < overland && overland < channel && channel < global && global < rates) << text;
  const std::string soil_part = text.substr(soil, overland - soil);
  const std::string overland_part = text.substr(overland, channel - overland);
  const std::string channel_part = text.substr(channel, global - channel);
  const std::string global_part = text.substr(global, rates - global);
  // Every constituent has a soil block; the nutrients are named from the soil set.
  EXPECT_EQ(count_of(soil_part, "Soil mass balance error"), 14u);
  EXPECT_NE(soil_part.find("Soil Constituent Transport Summary for atrazine \n"), std::string::npos);
  EXPECT_NE(soil_part.find("Soil Constituent Transport Summary for Organic Active Carbon \n"), std::string::npos);
  EXPECT_NE(soil_part.find("Soil Constituent Transport Summary for Organic Stable Phosphorus \n"), std::string::npos);
  // Thirteen and not fourteen: the contaminant has no uptake line of this kind, while the nine
  // species and four pools do.
  EXPECT_EQ(count_of(soil_part, "Uptake from soil (VOK)"), 13u);
  // The soil pools have no overland block.
  EXPECT_EQ(count_of(overland_part, "Overland Constituent Transport Summary for"), 10u);
  EXPECT_NE(overland_part.find("Overland Constituent Transport Summary for Nitrite (NO2-) \n"), std::string::npos);
  EXPECT_NE(overland_part.find("Overland Constituent Transport Summary for Dissolved Oxygen (O2) \n"),
            std::string::npos);
  // The soil-only pools hold nothing in the channels: the channel section
  // holds the contaminant and the nine species; the global section all
  // fourteen, the pools named from the soil set.
  EXPECT_EQ(count_of(channel_part, "Dissolved mass balance error"), 10u);
  // In the channel section the contaminant goes by its number, not by the description atrazine
  // that the soil section uses.
  EXPECT_EQ(count_of(channel_part, "Channel Contaminant Transport Summary for"), 10u);
  EXPECT_NE(channel_part.find("Channel Contaminant Transport Summary for Contaminant     1 \n"), std::string::npos);
  EXPECT_EQ(count_of(global_part, "Contam mass balance error"), 14u);
  EXPECT_EQ(count_of(global_part, "Contaminant Transport Global Summary for"), 14u);
  EXPECT_NE(global_part.find("Contaminant Transport Global Summary for the soil's Organic Stable Phosphorus \n"),
            std::string::npos);
  // Each species carries its own kinetics, not a sum over the species.
  const std::size_t nitrite = global_part.find("Global Summary for Nitrite (NO2-)");
  const std::size_t nitrate = global_part.find("Global Summary for Nitrate (NO3-)");
  ASSERT_NE(nitrate, std::string::npos);
  char line[96];
  std::snprintf(line, sizeof line, "VOK gain/loss                 %14.2lf \n", 2.0);
  // Both searches start at the nitrite heading. If the first gain/loss line after it is the
  // expected one, they stop at the same place; a different value there would make them part.
  EXPECT_EQ(global_part.find(line, nitrite), global_part.find("VOK gain/loss", nitrite));
  // The line must also come before the nitrate heading, or it would belong to another species'
  // block.
  EXPECT_LT(global_part.find(line, nitrite), nitrate);
  std::snprintf(line, sizeof line, "VOK gain/loss                 %14.2lf \n", -0.5);
  EXPECT_EQ(global_part.find(line, nitrate), global_part.find("VOK gain/loss", nitrate));
  EXPECT_EQ(text.substr(rates), "VOK dm/dt Summary\n  Total dm/dt in:          1.2500\n  Total dm/dt out:         0.5000\n\n");
}

// The initial mass is in kilograms and the final one in grams, as the state holds them. With 2 kg
// at the start, 1500 g left means 0.5 kg missing, or 25 percent.
TEST(RunConstituentSummary, SoilErrorHasItsOwnFloorAndTheStaticNote) {
  struct row {
    double initial, final_grams, error;
  };
  const row rows[] = {
      {1e-6, 0.0, 0.0},       // at the floor: 0
      {2e-6, 0.0, 100.0},     // above it: all of it unaccounted
      {2.0, 1500.0, 25.0},    // 0.5 kg of 2
      {2.0, 2000.0, 0.0},
  };
  for (const row& r : rows) {
    std::unique_ptr<model_state> ms = overland_run(1, false, true);
    // This switch adds the sentence on static concentrations after the error line. It changes the
    // text, not how the error is worked out.
    ms->project.soil_static_conc = 1;
    // The soil balance starts from the land's initial mass and ends with what the soil layers
    // hold.
    ms->OV_LAND_MASS_INIT[1] = r.initial;
    ms->soil_mass.at(1, 1, 2) = r.final_grams;
    const std::string text = written(*ms);
    EXPECT_NEAR(ms->soil_mass_error[1], r.error, 1e-9) << text;
    char line[160];
    std::snprintf(line, sizeof line,
                  "Soil mass balance error       %14.4lf \nWhen using static soil concentrations, mass balance errors "
                  "represent implied additions to soil top layer \n\n",
                  r.error);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The stored final mass is in kilograms, so 1500 g becomes 1.5.
    EXPECT_DOUBLE_EQ(ms->soil_mass_final[1], r.final_grams / 1000.0);
  }
}

TEST(RunConstituentSummary, LakeBlockBalancesTheLakesAndListsEachLake) {
  std::unique_ptr<model_state> ms = overland_run(1);
  ms->chan_con_trans = 1;
  ms->chan_explicit = 1;
  ms->chan_lakes_on = 1;
  ms->chan_contam_ready = 1;
  ms->chan_lake_count = 2;
  // One constituent and two lakes, both numbered from 1. The lake masses are in grams, so 4000 and
  // 5000 make the 9 kg of the block; the concentrations are printed as they stand.
  alloc_2d_double(1, 2, ms->lake_mass, "lake_mass");
  alloc_2d_double(1, 2, ms->lake_conc, "lake_conc");
  ms->lake_mass[1][1] = 4000.0;
  ms->lake_mass[1][2] = 5000.0;
  ms->lake_conc[1][2] = 12.5;
  // Two rows are made because constituent 1 uses row 1. Totals that are not set below stay 0 and
  // are printed as 0.00.
  ms->chan_totals.assign(2, std::vector<double>(chan_total_count, 0.0));
  std::vector<double>& t = ms->chan_totals[1];
  t[lt_init] = 10.0;
  t[lt_precip] = 1.0;
  t[lt_chan_in] = 2.0;  // from the channels into the lakes
  t[lt_out] = 4.0;      // from the lakes to the channels
  t[ct_out] = 2.0;      // the channels pass on what the lakes gave them
  // Lakes: in 10 + 1 + 2 = 13, out 4 + 9 = 13. Channels: in 4, out 2 + 2.
  const std::string text = written(*ms);
  // The lake block is searched for with its leading blank lines, so that the exact comparison
  // below starts at the separator.
  const std::size_t lake = text.find("\n \nLake Contaminant Transport Summary for Constituent     1 \n");
  ASSERT_NE(lake, std::string::npos) << text;
  EXPECT_NE(text.find("Dissolved mass balance error               0.0000 percent \n"), std::string::npos) << text;
  // The same two transfers appear in both blocks: the 4 kg let out by the lakes are an inflow to
  // the channels, and the 2 kg from the channels an inflow to the lakes.
  EXPECT_NE(text.find("Flux from lake                          4.00 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("Flux to lake                            2.00 \n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(lake, text.find("\n\n *************   Global") - lake),
            "\n \nLake Contaminant Transport Summary for Constituent     1 \n"
            "Amounts are total for simulations in (Kg) \n \n"
            "Initial Mass in Lakes                  10.00 \n"
            "Final Mass in Lakes                     9.00 \n \n"
            "Mass gain from overland                 0.00 \n"
            "Mass channel trib inflow                2.00 \n"
            "Mass lake outlet flow                   4.00 \n"
            "Lake chan exchange mass                 0.00 \n"
            "Point source mass gain                  0.00 \n"
            "Groundwater mass gain/loss              0.00 \n \n"
            "Precip mass flux                        1.00 \n"
            "Mass decay loss                         0.00 \n \n"
            "Contam mass balance error               0.0000 percent \n \n"
            "Final Mass in lake 1 =           4.00 \n"
            "Final Conc in lake 1 =           0.00 \n \n"
            "Final Mass in lake 2 =           5.00 \n"
            "Final Conc in lake 2 =          12.50 \n \n");
  // The lakes' mass is the watershed's.
  EXPECT_DOUBLE_EQ(ms->GLOBAL_MASS_FINAL[1], 9.0);
}

// A state without constituents must add nothing to the run's summary, not even a section title.
TEST(RunConstituentSummary, NothingWithoutConstituentTransport) {
  std::unique_ptr<model_state> ms = init_model_state();
  EXPECT_EQ(written(*ms), "");
}

}  // namespace
