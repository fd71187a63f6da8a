// The channel lakes of the channel input file: levels, search lists of
// cells, and each lake's initial extent and volume.
#include <algorithm>
#include <cstdio>

#include "channel/chan_cards.h"
#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"

namespace {

// Sets up the channel lakes from the card lines held by the reader and returns false with a
// refusal on the first fault. The lake and cell counts must already be known, because the arrays
// are sized from them before the cards fill them. The initial extent is worked out after the whole
// walk, since a lake's level and its cell list come from separate cards. Last, the link tables are
// copied into the og_ arrays. A lake's number, counted from 1, is the index shared by the
// parameter and state arrays.
bool allocate_lakes(chan_reader& r) {
  channel_network& net = r.net;
  chan_lake_params& lp = net.lakes;
  channel_state& st = r.state;
  const int n = lp.num_lakes + 1;
  for (array1d<double>* a : {&lp.minwse, &lp.initwse, &lp.maxwse, &lp.Mlake, &st.lake_volume, &st.prevlake_volume,
                             &st.lake_volume_last_chan, &st.lake_elev, &st.lake_area, &st.cumulative_lake_evap,
                             &st.lake_in_dv, &st.lake_out_dv})
    alloc_1d_double(*a, n, "lake array");
  for (array1d<int>* a : {&lp.calc_loss, &lp.numpts, &st.lake_cells}) alloc_1d_int(*a, n, "lake array");
  alloc_1d_int(lp.lake2link, net.link_extent, "lake2link");
  alloc_1d_int(st.lake_mask, r.grid.num_cells, "lake_mask");
  alloc_1d_int(st.new_flooded_grid, r.grid.num_cells, "new_flooded_grid");
  alloc_lake_search(lp.num_lakes, 0, lp.max_numpts, lp.lake_search, "lake_search");
  // The allocations are judged together here: an array that could not be had tests false.
  // lake_search may be absent when max_numpts is below 1, because a NUMPTS card can then carry no
  // more than 0 and no cell is stored.
  const bool ok = lp.minwse && lp.initwse && lp.maxwse && lp.Mlake && st.lake_volume && st.prevlake_volume &&
                  st.lake_volume_last_chan && st.lake_elev && st.lake_area && st.cumulative_lake_evap && st.lake_in_dv &&
                  st.lake_out_dv && lp.calc_loss && lp.numpts && st.lake_cells && lp.lake2link &&
                  (r.grid.num_cells < 1 || (st.lake_mask && st.new_flooded_grid)) &&
                  (lp.max_numpts < 1 || lp.lake_search);
  if (!ok) return r.refuse("not enough memory for the channel lakes.");
  return true;
}

// Reads the n cells of a NUMPTS card from the lines after index i, ten pairs
// to a line; i ends at the last line read.
bool lake_cells(chan_reader& r, std::size_t& i, int lake, int n) {
  chan_lake_params& lp = r.net.lakes;
  // One flag per cell number, with one extra slot because cells count from 1. It lives for one
  // call, so it finds repeats within a single lake; a cell held by another lake is met later, when
  // chan_lake_extent refuses the merge.
  std::vector<char> listed(static_cast<std::size_t>(r.grid.num_cells) + 1, 0);
  // Kept outside the loop because one line serves up to ten passes: each next_whole call goes on
  // from where the last one stopped.
  std::string line;
  for (int k = 1; k <= n; ++k) {
    // A new line is due at k = 1, 11, 21 and so on. The increment comes first, so the first pass
    // steps off the NUMPTS card itself; with n = 0 the loop never runs and i stays on the card.
    if ((k - 1) % 10 == 0) {
      if (++i >= r.lines.size())
        return r.refuse(format_text("the file ends after %d of the %d cells of lake %d.", k - 1, n, lake));
      line = r.lines[i];
      // The line holds its pairs and nothing else.
      const int pairs = std::min(10, n - k + 1);
      // The count is checked before any value is parsed, so a short or overlong line is refused as
      // a whole. For 23 cells the lines must hold 20, 20 and 6 values.
      const int found = count_tokens(line);
      if (found != 2 * pairs)
        return r.refuse(i, format_text("cells %d to %d of lake %d take %d values (a row and a column each); the "
                                       "line holds %d: %s.",
                                       k, k + pairs - 1, lake, 2 * pairs, found, quoted_value(value_text(line)).c_str()));
    }
    int row = 0, col = 0;
    std::string token;
    for (int* v : {&row, &col})
      if (next_whole(line, *v, token) != 1)
        return r.refuse(i, format_text("cell %d of lake %d: %s %s.", k, lake, quoted_value(token).c_str(),
                                       number_fault(token, true).c_str()));
    // A result below 1 means no usable cell. This test has to precede the uses of cell as an index
    // into listed and the elevations.
    const int cell = r.grid.cell_at(row, col);
    if (cell < 1)
      return r.refuse(i, format_text("cell %d of lake %d (row %d, column %d) lies outside the grid or the watershed.",
                                        k, lake, row, col));
    if (listed[static_cast<std::size_t>(cell)])
      return r.refuse(i, format_text("lake %d lists the cell at row %d, column %d twice.", lake, row, col));
    listed[static_cast<std::size_t>(cell)] = 1;
    // The cells stand in flooding order: the flooded cells are always the
    // first ones of the list, so none may lie below one listed before it.
    if (k > 1) {
      // Cell k - 1 was stored by the previous pass after its own checks, so its lookup is valid.
      // Comparing neighbours is enough to keep the whole list ascending; equal ground passes, so
      // 10.0, 10.2, 10.2 is accepted and a following 10.1 is refused.
      const int row0 = lp.lake_search[static_cast<std::size_t>(lake)][1][k - 1];
      const int col0 = lp.lake_search[static_cast<std::size_t>(lake)][2][k - 1];
      const double ground0 = (*r.grid.elevation)[static_cast<std::size_t>(r.grid.cell_at(row0, col0))];
      const double ground = (*r.grid.elevation)[static_cast<std::size_t>(cell)];
      if (ground < ground0)
        return r.refuse(i, format_text("lake %d lists cell %d (row %d, column %d, ground %.3f m) after cell %d (row "
                                       "%d, column %d, ground %.3f m). A lake's cells are listed in flooding order, "
                                       "each at or above the ground of the cell before it: the lake floods them in "
                                       "that order as its level rises and releases them from the last as it falls. "
                                       "List them from the lowest ground up.",
                                       lake, k, row, col, ground, k - 1, row0, col0, ground0));
    }
    lp.lake_search[static_cast<std::size_t>(lake)][1][k] = row;
    lp.lake_search[static_cast<std::size_t>(lake)][2][k] = col;
  }
  return true;
}

// Lakes are numbered by the order of their LAKE cards, and the other lake cards apply to the
// latest one. The callback returns true for cards it does not handle, and false ends the reading
// with a refusal.
bool read_lake_cards(chan_reader& r) {
  channel_network& net = r.net;
  chan_lake_params& lp = net.lakes;
  int link = 0, lake = 0;
  return walk_cards(r, 0, link, [&](std::size_t& i, int id, std::string& line) {
    if (id == card_lake) {
      // Both tests guard the write to lake2link and the later writes by lake number, whose arrays
      // were sized from the earlier count.
      if (++lake > lp.num_lakes || !net.holds_link(link))
        return r.refuse(i, format_text("LAKE %d on link %d was not counted (it stands before the parameter cards).",
                                          lake, link));
      lp.lake2link[link] = lake;
      return true;
    }
    if (id != card_mlake && id != card_minwse && id != card_initwse && id != card_maxwse && id != card_numpts)
      return true;
    if (lake == 0) return r.refuse(i, chan_card_name(id) + " comes before any LAKE card.");
    const std::size_t j = static_cast<std::size_t>(lake);
    switch (id) {
      case card_mlake:
        if (!r.take_real(i, line, id, lp.Mlake[j])) return false;
        lp.calc_loss[j] = 1;
        break;
      case card_minwse: return r.take_real(i, line, id, lp.minwse[j]);
      case card_initwse: return r.take_real(i, line, id, lp.initwse[j]);
      case card_maxwse: return r.take_real(i, line, id, lp.maxwse[j]);
      default: {
        int n = 0;
        if (!r.take_whole(i, line, id, n)) return false;
        // max_numpts is the extent lake_search was allocated with, so a larger n would write past
        // it.
        if (n < 0 || n > lp.max_numpts)
          return r.refuse(i, format_text("NUMPTS %d of lake %d was not counted (it stands before the parameter cards).",
                                            n, lake));
        lp.numpts[j] = n;
        // i is passed by reference, so the walk's position moves along with the cell lines
        // consumed here.
        return lake_cells(r, i, lake, n);
      }
    }
    return true;
  });
}

void initial_lake_state(chan_reader& r) {
  channel_network& net = r.net;
  chan_lake_params& lp = net.lakes;
  channel_state& st = r.state;
  const double g2 = r.grid.grid_size * r.grid.grid_size;
  for (int j = 1; j <= lp.num_lakes; ++j) {
    std::printf("Minimum Water Surface Elevation Lake #%d: %.2lf\n", j, lp.minwse[j]);
    std::printf("Initial Water Surface Elevation Lake #%d: %.2lf\n", j, lp.initwse[j]);
    std::printf("Maximum Water Surface Elevation Lake #%d: %.2lf\n", j, lp.maxwse[j]);
    std::printf("number of coords for lake #%d's search order: %d\n", j, lp.numpts[j]);
    if (net.lake_loss_on && lp.calc_loss[j] == 1)
      std::printf("Simulating Lake Losses for Lake #%d, Bed Thickness: %.1lf m\n", j, lp.Mlake[j]);
    st.lake_volume[j] = 0.0;
    st.lake_cells[j] = 0;
    for (int k = 1; k <= lp.numpts[j]; ++k) {
      const int cell = r.grid.cell_at(lp.lake_search[static_cast<std::size_t>(j)][1][k],
                                      lp.lake_search[static_cast<std::size_t>(j)][2][k]);
      const double ground = (*r.grid.elevation)[static_cast<std::size_t>(cell)];
      // A cell covered by no more than 0.001 stays dry. As the list ascends in ground, the cells
      // that pass are its first ones, which is what lake_cells stands for. With level 101.0, grid
      // size 10 and grounds 100.0, 100.5 and 101.0, two cells flood, the volume is 150 and the
      // area 200.
      if (lp.initwse[j] <= ground + 0.001) continue;
      ++st.lake_cells[j];
      st.lake_volume[j] += (lp.initwse[j] - ground) * g2;
      st.lake_mask[static_cast<std::size_t>(cell)] = j;
      // Type 7 marks a lake boundary for the groundwater. It is set where losses are on for both
      // the network and this lake, and a boundary map exists.
      if (net.lake_loss_on && lp.calc_loss[j] && r.options.gw_simulation && r.grid.gwbound && *r.grid.gwbound)
        (*r.grid.gwbound)[static_cast<std::size_t>(cell)] = 7;
    }
    st.lake_elev[j] = lp.initwse[j];
    // Equal volumes make the first chan_lake_extent see only changes made after this point; a
    // difference here would move the lake's edge at once.
    st.prevlake_volume[j] = st.lake_volume_last_chan[j] = st.lake_volume[j];
    st.lake_area[j] = st.lake_cells[j] * g2;
  }
  std::fflush(stdout);
}

// Returns nothing even when an allocation fails; the caller finds out by testing the four arrays.
// The loops include their upper bounds, so slot 0 and the last slot are copied too.
void save_network(channel_network& net) {
  alloc_1d_int(net.og_ndep, net.link_extent, "og_ndep");
  alloc_1d_int(net.og_dslink, net.link_extent, "og_dslink");
  alloc_1d_int(net.og_lytpe, net.link_extent, "og_lytpe");
  alloc_2d_int(net.og_uslinks, net.link_extent, net.max_upstream + 1, "og_uslinks");
  if (!net.og_ndep || !net.og_dslink || !net.og_lytpe || !net.og_uslinks) return;
  for (int link = 0; link <= net.link_extent; ++link) {
    net.og_ndep[link] = net.ndep[link];
    net.og_dslink[link] = net.dslink[link];
    net.og_lytpe[link] = net.ltype[link];
    for (int k = 0; k <= net.max_upstream + 1; ++k)
      net.og_uslinks[static_cast<std::size_t>(link)][k] = net.uslinks[static_cast<std::size_t>(link)][k];
  }
  net.og_num_links = net.num_links;
}

}  // namespace

bool chan_lake_pass(chan_reader& r) {
  // Tests the pointer first, then the array behind it, because the ordering check and the initial
  // volumes dereference both without asking again.
  if (r.grid.elevation == nullptr || !*r.grid.elevation || r.grid.num_cells < 1)
    return r.refuse("channel lakes need the grid's elevations, which are not set up.");
  if (!allocate_lakes(r) || !read_lake_cards(r)) return false;
  initial_lake_state(r);
  save_network(r.net);
  if (!r.net.og_ndep || !r.net.og_dslink || !r.net.og_lytpe || !r.net.og_uslinks)
    return r.refuse("not enough memory for the channel lakes.");
  return true;
}
