// The overland lake map and the lake file.
#include "surface/olake_inputs.h"
#include "base/text_format.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "input/grid_setup.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "input/number_scanner.h"
#include "input/value_limits.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "surface/lowspot_file.h"
#include "surface/overland_setup_view.h"

namespace {

// Only hands the text on, with the error stream as its target; it gives its callers no result, so
// each of them returns right after the call.
void stop_on_stderr(const std::string& text, const std::string& file_name) {
  refuse_with_message(text, file_name, console_stream::error);
}

// Leaves out the stream argument, so the default stream of refuse_with_message applies.
void stop_on_console(const std::string& text, const std::string& file_name) { refuse_with_message(text, file_name); }


// A lake whose level stands above the ground of a cell next to it outside
// every lake does not spill there: the lake takes that cell in as it gains
// water, and the water reaching it stays in it. Said at set-up, once per
// lake, naming the lowest such cell.
void say_lakes_over_their_rims(const overland_setup_view& v) {
  const grid_record& g = v.grid;
  // Entry 0 of olakes stands for no lake, so the lakes start at 1. A lake number without cells
  // matches nothing in the scan, leaves lowest at 0 and gets no warning.
  for (std::size_t d = 1; d < v.olakes.size(); ++d) {
    const olake_data& lake = v.olakes[d];
    int lowest = 0;
    for (int r = 1; r <= g.rows; ++r)
      for (int c = 1; c <= g.cols; ++c) {
        const int i = g.mask[static_cast<std::size_t>(r)][c];
        if (i < 1 || v.oland_lake_mask[i] != static_cast<int>(d)) continue;
        // At the grid's edge these positions are row 0, column 0, rows + 1 or cols + 1, and they
        // are looked up before anything tests them. The mask must therefore carry a border around
        // the grid whose entries are below 1.
        const int sides[4][2] = {{r - 1, c}, {r, c + 1}, {r + 1, c}, {r, c - 1}};
        for (const auto& [sr, sc] : sides) {
          const int j = g.mask[static_cast<std::size_t>(sr)][sc];
          // Strictly below: a neighbour whose ground is exactly at the lake's level is no rim to
          // warn of. Cells of another lake are passed over too.
          if (j < 1 || v.oland_lake_mask[j] != 0 || !(v.overland.elevation[j] < lake.wse)) continue;
          if (lowest == 0 || v.overland.elevation[j] < v.overland.elevation[lowest]) lowest = j;
        }
      }
    if (lowest == 0) continue;
    const double rim = v.overland.elevation[lowest];
    print_message(summary_log,
                  format_text("Warning: lake %zu of the overland lake file %s (line %d) starts at %g m, %g m above the "
                              "ground of %s next to it (%g m, outside every lake): the lake does not spill there; it "
                              "takes that cell in as soon as it gains water, and the water that reaches it stays in "
                              "the lake. A lake that should spill starts at or below %g m.\n",
                              d, v.project.overland_lake_file.c_str(), lake.file_line, lake.wse, lake.wse - rim,
                              cell_label(g, lowest).c_str(), rim, rim));
  }
}

}  // namespace

// Levels go into lakes card by card, so after a false return the earlier cards' values are already
// stored. Three tests together prove that each lake has exactly one card: the number lies in
// 1..lake_count, it comes once, and the cards add up to lake_count.
bool read_lake_file(file_handle& file, int lake_count, std::vector<olake_data>& lakes) {
  const std::string& name = file.name;
  std::string line;
  const int got_header = read_line(line, file);
  // The header is judged only when a first line was read; a file without one is left to the test
  // for missing LAKE cards below.
  if (got_header == 1 && !header_token_matches(line, "torva_overland_lake_file")) {
    stop_on_stderr(
        "The overland lake input data file doesn't start with\n"
        " TORVA_OVERLAND_LAKE_FILE card.\n"
        "The file format is invalid.  Program terminated.\n",
        name);
    return false;
  }
  // Grows the vector when it is too short but never shrinks it; the extra entry is the unused 0,
  // and a negative lake_count counts as none.
  if (lakes.size() < static_cast<std::size_t>(std::max(lake_count, 0)) + 1)
    lakes.resize(static_cast<std::size_t>(std::max(lake_count, 0)) + 1);
  std::vector<char> seen(lakes.size(), 0);
  int cards = 0;
  int line_number = 1;
  while (read_line(line, file) == 1) {
    ++line_number;
    // A match also strips the word LAKE from the line, so the scan below starts at the lake
    // number. Lines with another first word, or with none, are passed over.
    if (cmp_lake_card(line) != 0) continue;
    int number = 0;
    double level = 0.0, volume = 0.0;
    number_scanner scan(line, number_scanner::delimiters);
    // The line holds its three values and nothing more: a value left out is
    // no 0, and a level of a line one value short is no level.
    const bool read = scan.next_int(number) && scan.next_double(level) && scan.next_double(volume);
    if (!read || !scan.at_end()) {
      // A value that cannot be read is told first, then a short line, then surplus text. The word
      // LAKE is already gone from the line, so "LAKE 2 101.5" is counted as 2 of the 3 values.
      const std::string why = !scan.fault().empty() && !scan.lacked() ? scan.fault()
                              : scan.lacked() ? format_text("holds %d of these 3 values", count_tokens(line))
                                              : "holds more: " + scan.shown_rest() +
                                                    " follows its volume";
      stop_on_stderr(format_text("Error in the overland lake input data file %s, line %d: LAKE takes a lake number "
                                 "(a whole number), a water-surface elevation and a volume; it %s.\n",
                                 name.c_str(), line_number, why.c_str()),
                     name);
      return false;
    }
    // The volume is not used (the run takes a lake's water from its level
    // and its cells' ground), but one no lake holds is a fault of the line.
    if (!(volume >= 0.0 && volume <= most_lake_volume_m3)) {
      stop_on_console(format_text("Error in the overland lake input data file %s, line %d: LAKE %d gives the volume %g "
                                  "m3; a lake's volume lies from 0 to %g m3 (the Caspian Sea holds about 7.8e13 m3). "
                                  "The volume is only printed: the run takes the lake's water from its level and the "
                                  "ground of its cells.\n",
                                  name.c_str(), line_number, number, volume, most_lake_volume_m3),
                      name);
      return false;
    }
    // Must come before seen and lakes are indexed with the number.
    if (number < 1 || number > lake_count) {
      stop_on_stderr(format_text("LAKE card for lake %d in the overland lake input data file, but the lake map\n"
                                 "has lakes 1 to %d only.\nProgram terminated.\n",
                                 number, lake_count),
                     name);
      return false;
    }
    if (seen[static_cast<std::size_t>(number)]) {
      stop_on_stderr(format_text("LAKE card for lake %d given twice in the overland lake input data file\n"
                                 "(lakes 1 to %d need one card each).\nProgram terminated.\n",
                                 number, lake_count),
                     name);
      return false;
    }
    seen[static_cast<std::size_t>(number)] = 1;
    olake_data& lake = lakes[static_cast<std::size_t>(number)];
    lake.wse = level;
    // The starting level is also the floor that olake_extent compares a falling lake with.
    lake.min_wse = level;
    lake.file_line = line_number;
    ++cards;
    // The first figure is the running count of cards, not the lake number: a card for lake 3 that
    // comes first prints 1.
    std::printf("%d   Elev: %.2lf   Volume: %.2lf\n", cards, level, volume);
  }
  if (cards == 0) {
    stop_on_stderr(
        "Premature end-of-file in the overland lake input data file.\n"
        "No LAKE cards encountered before end of file.\n"
        "Program terminated.\n",
        name);
    return false;
  }
  // Numbers in range and without repeats leave only one way to differ here, too few cards: with
  // lakes 1 to 4 and cards for 1, 2 and 4, it reports 4 expected and 3 read.
  if (cards != lake_count) {
    stop_on_stderr("Incorrect number of LAKE cards in the overland lake input data file.\n" +
                       format_text("Expected %d LAKE cards, read %d\n", lake_count, cards) + "Program terminated.\n",
                   name);
    return false;
  }
  return true;
}

// Works in a fixed order: the map gives the lake numbers, their maximum sizes olakes, the lake
// file fills in the levels, and only then can the levels be checked against the ground. A refusal
// returns at once and leaves what was stored so far.
void read_olake_map(const overland_setup_view& v) {
  const project_cards& p = v.project;
  if (!p.overland_lake_map_on) return;
  const int n = v.grid.num_cells;
  // The lake arrays must be allocated and the elevations in place before this step; otherwise it
  // does nothing.
  if (n < 1 || !v.oland_lake_mask || !v.oland_lake_new || !v.overland.elevation) return;
  setup_notice(notices_of(v), "reading overland lake map from file: %s\n", p.overland_lake_map.c_str());
  const bool read =
      read_grid_map(v.grid, v.map_header, v.overland_lake_map_file, p.overland_lake_map, map_kind_category, {}, {},
                    {v.oland_lake_mask.data(), v.oland_lake_mask.size()});
  // Closed before the result is looked at, so a failed read closes the map file too.
  close_file_handle(v.overland_lake_map_file);
  if (!read) return;

  int lake_count = 0;
  for (int i = 1; i <= n; ++i) {
    const int lake = v.oland_lake_mask[i];
    // Tested before the number is copied or counted, since it later serves as an index into
    // olakes.
    if (lake < 0) {
      stop_on_console(format_text("\nGrid cell %d has the lake number %d in the overland lake map ", i, lake) +
                          p.overland_lake_map +
                          ".\nLake numbers are 0 (no lake) or above.  Program terminated.\n",
                      p.overland_lake_map);
      return;
    }
    // Both arrays start equal. olake_extent changes oland_lake_new as lakes spread and shrink, and
    // uses oland_lake_mask to tell gained cells from original ones.
    v.oland_lake_new[i] = lake;
    // The count is the highest number, not how many differ: a map with lakes 1 and 4 gives 4, and
    // the lake file then needs cards for 2 and 3 as well.
    lake_count = std::max(lake_count, lake);
  }
  v.olakes.assign(static_cast<std::size_t>(lake_count) + 1, olake_data{});

  const bool lakes_read = read_lake_file(v.overland_lake_file_file, lake_count, v.olakes);
  close_file_handle(v.overland_lake_file_file);
  if (!lakes_read) return;

  // A lake's level lies at or above every cell of the lake, and no deeper
  // over its lowest cell than the deepest lake on earth: a level in another
  // unit or datum would put a column of water no watershed holds on it.
  std::vector<double> lake_top(v.olakes.size(), -std::numeric_limits<double>::infinity());
  // Infinite starting values let a lake's first cell set both bounds. A number without cells keeps
  // them, which is why such lakes are skipped before the bounds are used.
  std::vector<double> lake_bottom(v.olakes.size(), std::numeric_limits<double>::infinity());
  for (int i = 1; i <= n; ++i) {
    const int d = v.oland_lake_mask[i];
    if (d <= 0) continue;
    const auto k = static_cast<std::size_t>(d);
    // Counts up from the 0 set by the assign above; olake_extent multiplies this count by the cell
    // area to turn a volume into a change of level.
    v.olakes[k].cell_count += 1;
    lake_top[k] = std::max(lake_top[k], v.overland.elevation[i]);
    lake_bottom[k] = std::min(lake_bottom[k], v.overland.elevation[i]);
  }
  // No lake stands above the highest ground of the watershed: no ground
  // would hold it (a level in centimetres or in another datum lands there).
  int highest_cell = 1;
  // Keeps the cell's number rather than its height, because the messages name the cell; of equal
  // heights the first stays.
  for (int i = 2; i <= n; ++i)
    if (v.overland.elevation[i] > v.overland.elevation[highest_cell]) highest_cell = i;
  const double highest_ground = v.overland.elevation[highest_cell];
  const std::string& lake_file = p.overland_lake_file;
  for (std::size_t d = 1; d < v.olakes.size(); ++d) {
    const olake_data& lake = v.olakes[d];
    if (lake.cell_count == 0) continue;
    const double deepest = lake_bottom[d] + most_lake_depth_m;
    // Built ahead of the three tests because each of their messages ends with it. The upper limit
    // is the lower of the two bounds: with deepest at 2100 m and the highest ground at 950 m it
    // says 950 m and names that cell.
    const std::string allowed = format_text(
        "  (File: %s, line %d: LAKE %zu gives the water-surface elevation %g m; it must lie from %g m, the "
        "highest cell of lake %zu in the lake map %s, to %g m, %s.)\n",
        lake_file.c_str(), lake.file_line, d, lake.wse, lake_top[d], d, p.overland_lake_map.c_str(),
        std::min(deepest, highest_ground),
        deepest < highest_ground ? format_text("%g m over its lowest cell", most_lake_depth_m).c_str()
                                 : format_text("the highest ground of the watershed, %s",
                                               cell_label(v.grid, highest_cell).c_str())
                                       .c_str());
    // A level equal to the highest lake cell passes; that cell then starts with no water on it.
    if (lake.wse < lake_top[d]) {
      char text[512];
      std::snprintf(text, sizeof text,
                    "There is a lake cell in lake %zu that is above the initial lake water surface\n"
                    "elevation in that lake, which is specified as %f.  This situation is not\n"
                    "physically realistic.  Check your lake map.  Program terminated.\n",
                    d, lake.wse);
      stop_on_console(text + allowed, lake_file);
      return;
    }
    if (lake.wse - lake_bottom[d] > most_lake_depth_m) {
      stop_on_console(format_text("Error: the initial water surface of lake %zu, %g m, lies %g m over the lake's lowest "
                                  "cell (%g m): deeper than any lake on earth.\n",
                                  d, lake.wse, lake.wse - lake_bottom[d], lake_bottom[d]) +
                          allowed,
                      lake_file);
      return;
    }
    if (lake.wse > highest_ground) {
      stop_on_console(format_text("Error: the initial water surface of lake %zu, %g m, stands %g m above the highest "
                                  "ground of the watershed (%g m, %s): no ground holds such a lake.\n",
                                  d, lake.wse, lake.wse - highest_ground, highest_ground,
                                  cell_label(v.grid, highest_cell).c_str()) +
                          allowed,
                      lake_file);
      return;
    }
  }
  // Reached only when every lake with cells has passed the checks; it warns and changes nothing.
  say_lakes_over_their_rims(v);
}
