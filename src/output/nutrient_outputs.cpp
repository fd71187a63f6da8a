// The nutrient module's maps, link/node files and outlet series.
#include "output/nutrient_outputs.h"

#include <cstdio>
#include <span>
#include <string>

#include "output/hydrographs.h"
#include "output/linknode_files.h"
#include "output/map_datasets.h"
#include "output/map_writer.h"
#include "output/output_view.h"
#include "base/error_record.h"
#include "transport/vok_totals.h"

namespace {

// The view owns nothing and spans indices 0 to `cells`, so 100 cells give 101 values. An absent
// array, or one whose size is below the cell count, gives an empty view.
std::span<const double> cells_of(const safe_array<double>& a, int cells) {
  if (a.data == nullptr || a.size < cells) return {};
  return {a.data, static_cast<std::size_t>(cells) + 1};
}

// The map form of the run: separate grids, ASCII or binary data set.
int run_map_format(const output_view& v) { return map_format_of_type(v.general.map_type); }

bool open_species_map(map_writer& w, const safe_array<double>& values, double scale, const std::string& folder,
                      const char* part, int id, const char* name, const output_view& v) {
  // The reset has to come first, since it would wipe the view and scale set below; open_map_writer
  // leaves both as they are. The view is taken once, at set-up, and read at each map time, so the
  // array behind it must stay where it is.
  init_map_writer(w);
  w.row_values = cells_of(values, v.grid.num_cells);
  w.scale = scale;
  return open_map_writer(w, run_map_format(v), folder, part, id, name, v);
}

// The lake part's species hold the channel lakes' own masses and
// concentrations, refreshed before they are totalled or written.
void refresh_lake_species(const output_view& v) {
  vok_parts& parts = v.vok_state;
  if (!parts.lakes_sized || !v.constituents.chan_contam_ready || !v.constituents.lake_mass || !v.constituents.lake_conc)
    return;
  vok_lakes& l = parts.lakes;
  for (int k = 0; k < vok_species_count; ++k) {
    // Species k sits in row first_vok_constituent + k of the constituent tables: with a first row
    // of 3, species 2 reads row 5. A negative sum turns into a huge unsigned value, which the row
    // tests below also skip.
    const std::size_t c = static_cast<std::size_t>(v.constituents.first_vok_constituent + k);
    if (c < 1 || c >= v.constituents.lake_mass.rows() || c >= v.constituents.lake_conc.rows()) continue;
    vok_constituent& s = l.species[static_cast<std::size_t>(k)];
    for (int L = 1; L <= l.lake_count && static_cast<std::size_t>(L) < v.constituents.lake_mass.cols(); ++L) {
      s.mass.at(L) = v.constituents.lake_mass[c][static_cast<std::size_t>(L)];
      s.conc.at(L) = v.constituents.lake_conc[c][static_cast<std::size_t>(L)];
    }
  }
}

// A [node][link] total as the link/node writer reads it: rows 0..stride - 1
// of links 0..links, copied from the part's table (rows 1..stride).
void mirror_table(const safe_array_2d<double>& from, array2d<double>& to, int stride, int links) {
  // The table is allocated on the first call and refilled on later ones. If the allocation yields
  // nothing, the copy is skipped.
  if (!to) to = new_2d_double(static_cast<std::size_t>(stride) - 1, static_cast<std::size_t>(links));
  if (!to) return;
  for (int j = 1; j < stride && static_cast<std::size_t>(j) < to.rows(); ++j) {
    const double* row = from.row(j);
    // A missing or short source row writes zeros, so no value of an earlier map time lingers in
    // the reused table.
    for (int i = 1; i <= links && static_cast<std::size_t>(i) < to.cols(); ++i)
      to[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = row != nullptr && i < from.row_length(j) ? row[i] : 0.0;
  }
}

// Borrowed pointers and sizes of the channel network, gathered once so that the total files and
// the species files are bound to the same layout. It owns none of the arrays, which must outlive
// the writers bound to them.
struct channel_binding {
  const int* nx1;
  const int* og_nx1;
  const int* ltype;
  const int* lake2link;
  int lakes;
  int links;
  int stride;
};

channel_binding channel_of(const output_view& v) {
  const vok_parts& parts = v.constituents.vok_state;
  return {v.channel.nx1.data(),
          v.channel.og_nx1.data(),
          v.channel.ltype.data(),
          v.channel.lakes.lake2link ? v.channel.lakes.lake2link.data() : nullptr,
          parts.lakes_sized ? parts.lakes.lake_count : 0,
          v.channel.num_links,
          parts.streams.node_stride};
}

void open_total_file(linknode_writer& w, int kind, const array2d<double>* table, const double* lake,
                     const channel_binding& net, file_handle& run_file, const std::string& name) {
  init_linknode_writer(w);
  // The lake pointer is passed on only when there are lakes. Binding follows the reset, which
  // prepares the writer, and comes before the open.
  bind_linknode_rows(w, kind, table, net.nx1, net.og_nx1, net.ltype, net.lake2link, net.lakes > 0 ? lake : nullptr,
                     net.lakes, net.links, net.stride);
  // The run's files opened this name already; one handle writes it.
  close_file_handle(run_file);
  open_linknode_writer(w, name, "", "", 1000.0);
}

// The species value at the outlet: the last node of the last link with
// channel constituent transport, else the outlet cell.
struct outlet_value {
  // Both values stay 0 when the table they come from is missing or too short.
  double conc = 0.0, mass = 0.0;
};

outlet_value species_at_outlet(const output_view& v, int c) {
  outlet_value val;
  const int L = v.channel.num_links;
  if (v.constituents.chan_contam_ready && L >= 1 && static_cast<std::size_t>(L) < v.channel.nx.size()) {
    // Nodes of all links lie in one flat row, `node_extent` apart: link 3 with an extent of 50 and
    // nx 12 gives index 162. Concentration and mass are then bounds-checked separately, so one can
    // be found while the other stays 0.
    const int e = L * v.channel.node_extent + v.channel.nx[static_cast<std::size_t>(L)];
    const double* conc = v.constituents.chan_conc.row(c);
    const double* mass = v.constituents.chan_node_mass.row(c);
    if (conc != nullptr && e < v.constituents.chan_conc.row_length(c)) val.conc = conc[e];
    if (mass != nullptr && e < v.constituents.chan_node_mass.row_length(c)) val.mass = mass[e];
    // Once channel transport is ready the channel answer is final, even if it is 0; the outlet
    // cell is not tried as a second source.
    return val;
  }
  const int o = v.grid.outlet_cell;
  if (o < 1 || o > v.grid.num_cells) return val;
  const double* conc = v.constituents.ov_conc.row(c);
  const double* mass = v.constituents.ov_mass.row(c);
  if (conc != nullptr && o < v.constituents.ov_conc.row_length(c)) val.conc = conc[o];
  if (mass != nullptr && o < v.constituents.ov_mass.row_length(c)) val.mass = mass[o];
  return val;
}

}  // namespace

// Opens the overland totals, then the channel totals, then the species files. A map that fails to
// open ends the set-up at once and leaves the later writers unopened, while the link/node opens
// are not tested here.
void setup_vok_outputs(const output_view& v) {
  if (!v.constituents.nutrients || v.constituents.vok == nullptr) return;
  // Assigning a new set destroys any earlier one, and the destructors of its map writers close
  // their data sets.
  v.output.vok_writers = std::make_unique<vok_output_writers>();
  vok_output_writers& w = *v.output.vok_writers;
  vok_parts& parts = v.vok_state;
  const project_cards& P = v.project;
  if (parts.overland_sized) {
    vok_overland& o = parts.overland;
    if (P.total_ov_n_on) {
      ov_nh3(o);
      // The map keeps a view of the array that ov_total_n returns. At map times the function is
      // called only to refill that array, so it has to go on returning the same storage.
      if (!open_species_map(w.total_n_map, ov_total_n(o), 1000.0, P.total_ov_n, "", vok_total_ov_n_id, "Total_ov_N", v))
        return;
    }
    if (P.total_ov_p_on &&
        !open_species_map(w.total_p_map, ov_total_p(o), 1000.0, P.total_ov_p, "", vok_total_ov_p_id, "Total_ov_P", v))
      return;
  }
  const bool streams = parts.streams_sized;
  const channel_binding net = streams ? channel_of(v) : channel_binding{};
  if (streams) {
    refresh_lake_species(v);
    vok_streams& s = parts.streams;
    vok_lakes& l = parts.lakes;
    // Each row ties a card switch to its writer, kind, total functions, mirror table, run file and
    // name. A further total needs a row here and also its own block in write_nutrient_output,
    // which does not walk this table.
    const struct {
      int on;
      linknode_writer& writer;
      int kind;
      safe_array_2d<double>& (*stream)(vok_streams&);
      safe_array<double>& (*lake)(vok_lakes&);
      array2d<double>& mirror;
      file_handle& run_file;
      const std::string& name;
    } totals[] = {
        {P.total_chan_n_on, w.total_n, vok_total_n_kind, stream_total_n, lake_total_n, w.total_n_table,
         v.files.total_chan_n_file, P.total_chan_n},
        {P.total_chan_kn_on, w.total_kn, vok_total_kn_kind, stream_tkn, lake_tkn, w.total_kn_table,
         v.files.total_chan_kn_file, P.total_chan_kn},
        {P.total_chan_p_on, w.total_p, vok_total_p_kind, stream_total_p, lake_total_p, w.total_p_table,
         v.files.total_chan_p_file, P.total_chan_p},
    };
    // Total and Kjeldahl nitrogen share the NH3 step, so it runs once, ahead of both; phosphorus
    // alone does not ask for it.
    if (P.total_chan_n_on || P.total_chan_kn_on) {
      stream_nh3(s);
      if (parts.lakes_sized) lake_nh3(l);
    }
    for (const auto& t : totals) {
      if (!t.on) continue;
      mirror_table(t.stream(s), t.mirror, net.stride, net.links);
      const double* lake = parts.lakes_sized ? t.lake(l).data : nullptr;
      // The writer keeps the address of the mirror table, which belongs to the output writers and
      // not to this local array, so it stays valid after set-up returns.
      open_total_file(t.writer, t.kind, &t.mirror, lake, net, t.run_file, t.name);
    }
  }
  for (int i = 0; i < vok_species_count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const vok_species_output& names = vok_species_outputs[k];
    const vok_output_slot& ov = v.constituents.vok->ov_outputs[k];
    const vok_output_slot& st = v.constituents.vok->st_outputs[k];
    if (ov.on && parts.overland_sized) {
      const vok_constituent& c = parts.overland.species[k];
      // This flag, not the card, is what write_nutrient_output looks at later. It is set only when
      // the overland part exists, so a card without that part writes nothing.
      w.ov_on[k] = true;
      if (!open_species_map(w.maps[k][1], c.mass, 1000.0, ov.file_name, ".mass", names.mass_id, names.mass_map, v) ||
          !open_species_map(w.maps[k][2], c.conc, 1.0, ov.file_name, ".conc", names.conc_id, names.conc_map, v))
        return;
    }
    if (st.on && streams) {
      w.st_on[k] = true;
      const vok_constituent& c = parts.streams.species[k];
      const vok_constituent* lake = parts.lakes_sized ? &parts.lakes.species[k] : nullptr;
      // Mass uses kind i + 8 and concentration i + 17, so species 3 gets 11 and 20. The nine
      // species fill 8 to 16 and 17 to 25, clear of the totals at 28 to 30.
      const struct {
        linknode_writer& writer;
        int kind;
        const safe_array<double>& values;
        const double* lake;
        const char* extension;
        double factor;
      } files[] = {{w.chan[k][1], i + 8, c.mass, lake ? lake->mass.data : nullptr, ".mass", 1000.0},
                   {w.chan[k][2], i + 17, c.conc, lake ? lake->conc.data : nullptr, ".conc", 1.0}};
      for (const auto& f : files) {
        init_linknode_writer(f.writer);
        // The flat binding points straight at the species array, so these files need no mirror
        // copy at map times. Without a lake array the lake count is passed as 0 to match.
        bind_linknode_flat(f.writer, f.kind, f.values.data, net.nx1, net.og_nx1, net.ltype, net.lake2link, f.lake,
                           f.lake != nullptr ? net.lakes : 0, net.links, net.stride);
        open_linknode_writer(f.writer, st.file_name, "", f.extension, f.factor);
      }
    }
  }
}

// Totals are derived values, so each is recomputed before its writer runs; species maps and files
// read the live arrays and need no such step. The run's stop flag is tested after each map write,
// and a stop leaves the remaining outputs of this map time unwritten.
void write_nutrient_output(const output_view& v) {
  if (!v.constituents.nutrients || !v.output.vok_writers) return;
  vok_output_writers& w = *v.output.vok_writers;
  vok_parts& parts = v.vok_state;
  const project_cards& P = v.project;
  const double minutes = map_time_minutes(v);
  if (parts.lakes_sized) {
    // Lakes come first because the link/node writers read the lake arrays through pointers bound
    // at set-up. The species must be refreshed before the totals, which would otherwise be built
    // from the previous map time's values.
    refresh_lake_species(v);
    vok_lakes& l = parts.lakes;
    lake_nh3(l);
    lake_total_n(l);
    lake_tkn(l);
    lake_total_p(l);
  }
  if (parts.overland_sized) {
    vok_overland& o = parts.overland;
    if (P.total_ov_n_on) {
      ov_nh3(o);
      ov_total_n(o);
      write_map_step(w.total_n_map, minutes);
      if (error_record.stop) return;
    }
    if (P.total_ov_p_on) {
      ov_total_p(o);
      write_map_step(w.total_p_map, minutes);
      if (error_record.stop) return;
    }
  }
  if (parts.streams_sized) {
    vok_streams& s = parts.streams;
    const int stride = s.node_stride, links = v.channel.num_links;
    if (P.total_chan_n_on || P.total_chan_kn_on) stream_nh3(s);
    if (P.total_chan_n_on) {
      // The writer reads the mirror and not the stream table, so without this copy it would repeat
      // the values of the step before.
      mirror_table(stream_total_n(s), w.total_n_table, stride, links);
      if (parts.lakes_sized) lake_total_n(parts.lakes);
      write_linknode_step(w.total_n);
    }
    if (P.total_chan_kn_on) {
      mirror_table(stream_tkn(s), w.total_kn_table, stride, links);
      write_linknode_step(w.total_kn);
    }
    if (P.total_chan_p_on) {
      mirror_table(stream_total_p(s), w.total_p_table, stride, links);
      write_linknode_step(w.total_p);
    }
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(vok_species_count); ++k) {
    if (w.ov_on[k]) {
      write_map_step(w.maps[k][1], minutes);
      if (error_record.stop) return;
      write_map_step(w.maps[k][2], minutes);
      if (error_record.stop) return;
    }
    if (w.st_on[k]) {
      write_linknode_step(w.chan[k][1]);
      write_linknode_step(w.chan[k][2]);
    }
  }
}

void write_kinetics_series(const output_view& v) {
  if (!v.constituents.nutrients || v.constituents.vok == nullptr) return;
  // Long-term runs are stamped with a decimal year, others with elapsed time: step 90 with a time
  // step of 10 gives 15.0.
  const double t = v.control.long_term ? decimal_year(v.clock.current_date.year, v.clock.day_of_year,
                                                      v.clock.current_date.hour, v.clock.current_date.minute)
                                       : v.clock.step_counter * v.clock.time_step / 60.0;
  for (int s = 0; s < vok_output_species; ++s) {
    const std::size_t k = static_cast<std::size_t>(s);
    if (!v.constituents.vok->hyd_outputs[k].on) continue;
    const outlet_value val = species_at_outlet(v, v.constituents.first_vok_constituent + s);
    // Each handle is tested on its own because opening stops at the first species file that fails,
    // which can leave a concentration file open without its mass file, and later species with
    // neither, although their cards are on.
    if (v.out_hyd_conc_files[k].is_open())
      std::fprintf(v.out_hyd_conc_files[k].stream, "%16.8lf %11.4lf\n", t, val.conc);
    if (v.out_hyd_mass_files[k].is_open())
      std::fprintf(v.out_hyd_mass_files[k].stream, "%16.8lf %11.4lf\n", t, val.mass);
  }
}
