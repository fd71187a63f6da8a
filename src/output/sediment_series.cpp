/*
 * Writes the channel sediment results of one output time and adds the step's discharges to the
 * link/node table. The series function writes the outlet lines first, then the location lines,
 * each to its own file if that is open. Both functions do nothing without allocated channel
 * sediment, and both find a node in the flat arrays at link * node_extent + node.
 */
#include "output/sediment_series.h"

#include <cstdio>

#include "output/hydrographs.h"
#include "output/output_view.h"

namespace {

// Turns m3/s into cubic feet per second when the run asks for cfs; 2 becomes about 70.63.
double converted(const output_view& v, double val) { return v.control.qout_cfs ? val * 35.314667 : val; }

// Metric runs that are not long-term get ten decimals, all others eight. Only cfs with strict
// Julian dates outside long-term adds a trailing blank.
void outlet_time(std::FILE* f, const output_view& v, double t) {
  if (!v.control.qout_cfs && !v.control.long_term)
    std::fprintf(f, "%16.10lf", t);
  else if (v.control.qout_cfs && v.project.strict_julian_date && !v.control.long_term)
    std::fprintf(f, "%16.8lf ", t);
  else
    std::fprintf(f, "%16.8lf", t);
}

// The wash-load then sand discharge entries of flat node p.
void node_rates(std::FILE* f, const output_view& v, std::size_t p) {
  const channel_sediment_state& cs = v.sediment.chan_sed;
  // Wash entries come first, then nsand + 1 sand entries: 2 fine and 3 sand classes give last = 6.
  const int last = cs.classes.nfine + cs.classes.nsand + 1;
  for (int e = 1; e <= last; ++e) std::fprintf(f, "%16.10lf ", converted(v, cs.qsmax[p][e]));
}

// Sets p only on success. The link is checked before nx is indexed with it; link 2, node 3 and an
// extent of 10 give p = 23.
bool location_node(const output_view& v, int i, std::size_t& p) {
  const int link = v.output.slink[i], node = v.output.snode[i];
  if (!v.channel.holds_link(link) || node < 1 || node > v.channel.nx[link]) return false;
  p = static_cast<std::size_t>(link) * v.channel.node_extent + node;
  return true;
}

}  // namespace

void write_channel_sediment_series(const output_view& v, double t) {
  const channel_sediment_state& cs = v.sediment.chan_sed;
  if (!v.sediment.chan_sediment || !cs.allocated) return;
  const chan_sed_classes& c = cs.classes;
  if (const file_handle& flux = v.sediment.sed_options.output_files[3]; flux.is_open()) {
    outlet_time(flux.stream, v, t);
    for (int m = 1; m <= c.nfine; ++m) std::fprintf(flux.stream, " %16.10lf", converted(v, cs.wash_out_rate[m]));
    for (int s = 1; s <= c.nsand + 1; ++s)
      std::fprintf(flux.stream, " %16.10lf", converted(v, cs.sand_out_rate[static_cast<std::size_t>(s)]));
    std::fprintf(flux.stream, "\n");
  }
  const int L = v.channel.num_links;
  // The outlet is the last node of the highest-numbered link.
  const std::size_t outlet = static_cast<std::size_t>(L) * v.channel.node_extent + v.channel.nx[L];
  if (const file_handle& tss = v.sediment.sed_options.output_files[4]; tss.is_open())
    std::fprintf(tss.stream, "%16.4lf %16.4lf \n", t, cs.chan_sed_conc[outlet][0]);
  // This return ends the function, so the outlet lines must stay above it.
  if (!v.project.in_sed_loc_on || !v.output.slink || !v.output.snode) return;
  if (v.files.sed_location_out_file.is_open()) {
    std::FILE* f = v.files.sed_location_out_file.stream;
    write_location_time(f, v);
    std::size_t p = 0;
    for (int i = 1; i <= v.output.nsedloc; ++i)
      if (location_node(v, i, p)) node_rates(f, v, p);
    std::fprintf(f, "\n");
  }
  if (const file_handle& tss = v.sediment.sed_options.output_files[5]; tss.is_open()) {
    write_location_time(tss.stream, v);
    std::size_t p = 0;
    for (int i = 1; i <= v.output.nsedloc; ++i)
      if (location_node(v, i, p)) std::fprintf(tss.stream, "%16.4lf", cs.chan_sed_conc[p][0]);
    std::fprintf(tss.stream, "\n");
  }
}

// Each call adds to the running totals, so a second call in the same step would count that step
// twice.
array2d<double>* channel_sediment_flux_table(const output_view& v) {
  const channel_sediment_state& cs = v.sediment.chan_sed;
  if (!v.sediment.chan_sediment || !cs.allocated || !cs.qsmax_total) return nullptr;
  const int last = cs.classes.nfine + cs.classes.nsand + 1;
  for (int j = 1; j <= v.channel.num_links; ++j)
    for (int k = 1; k <= v.channel.nx[j]; ++k) {
      const double* q = cs.qsmax[static_cast<std::size_t>(j) * v.channel.node_extent + k];
      double sum = 0.0;
      for (int e = 1; e <= last; ++e) sum += q[e];
      v.qsmax_total[k][j] += sum * 1000000.0;
    }
  return &v.qsmax_total;
}
