#include "output/sediment_series.h"

#include <cstdio>

#include "output/hydrographs.h"
#include "run/model_state.h"

namespace {

double converted(const model_state& ms, double v) { return ms.qout_cfs ? v * 35.314667 : v; }

void outlet_time(std::FILE* f, const model_state& ms, double t) {
  if (!ms.qout_cfs && !ms.long_term)
    std::fprintf(f, "%16.10lf", t);
  else if (ms.qout_cfs && ms.project.strict_julian_date && !ms.long_term)
    std::fprintf(f, "%16.8lf ", t);
  else
    std::fprintf(f, "%16.8lf", t);
}

// The wash-load then sand discharge entries of flat node p.
void node_rates(std::FILE* f, const model_state& ms, std::size_t p) {
  const channel_sediment_state& cs = ms.chan_sed;
  const int last = cs.classes.nfine + cs.classes.nsand + 1;
  for (int e = 1; e <= last; ++e) std::fprintf(f, "%16.10lf ", converted(ms, cs.qsmax[p][e]));
}

bool location_node(const model_state& ms, int i, std::size_t& p) {
  const int link = ms.slink[i], node = ms.snode[i];
  if (!ms.holds_link(link) || node < 1 || node > ms.nx[link]) return false;
  p = static_cast<std::size_t>(link) * ms.node_extent + node;
  return true;
}

}  // namespace

void write_channel_sediment_series(model_state& ms, double t) {
  const channel_sediment_state& cs = ms.chan_sed;
  if (!ms.chan_sediment || !cs.allocated) return;
  const chan_sed_classes& c = cs.classes;
  if (file_handle& flux = ms.sed_options.output_files[3]; flux.is_open()) {
    outlet_time(flux.stream, ms, t);
    for (int m = 1; m <= c.nfine; ++m) std::fprintf(flux.stream, " %16.10lf", converted(ms, cs.wash_out_rate[m]));
    for (int s = 1; s <= c.nsand + 1; ++s)
      std::fprintf(flux.stream, " %16.10lf", converted(ms, cs.sand_out_rate[static_cast<std::size_t>(s)]));
    std::fprintf(flux.stream, "\n");
  }
  const int L = ms.num_links;
  const std::size_t outlet = static_cast<std::size_t>(L) * ms.node_extent + ms.nx[L];
  if (file_handle& tss = ms.sed_options.output_files[4]; tss.is_open())
    std::fprintf(tss.stream, "%16.4lf %16.4lf \n", t, cs.chan_sed_conc[outlet][0]);
  if (!ms.project.in_sed_loc_on || !ms.slink || !ms.snode) return;
  if (ms.sed_location_out_file.is_open()) {
    std::FILE* f = ms.sed_location_out_file.stream;
    write_location_time(f, ms);
    std::size_t p = 0;
    for (int i = 1; i <= ms.nsedloc; ++i)
      if (location_node(ms, i, p)) node_rates(f, ms, p);
    std::fprintf(f, "\n");
  }
  if (file_handle& tss = ms.sed_options.output_files[5]; tss.is_open()) {
    write_location_time(tss.stream, ms);
    std::size_t p = 0;
    for (int i = 1; i <= ms.nsedloc; ++i)
      if (location_node(ms, i, p)) std::fprintf(tss.stream, "%16.4lf", cs.chan_sed_conc[p][0]);
    std::fprintf(tss.stream, "\n");
  }
}

array2d<double>* channel_sediment_flux_table(model_state& ms) {
  channel_sediment_state& cs = ms.chan_sed;
  if (!ms.chan_sediment || !cs.allocated || !cs.qsmax_total) return nullptr;
  const int last = cs.classes.nfine + cs.classes.nsand + 1;
  for (int j = 1; j <= ms.num_links; ++j)
    for (int k = 1; k <= ms.nx[j]; ++k) {
      const double* q = cs.qsmax[static_cast<std::size_t>(j) * ms.node_extent + k];
      double sum = 0.0;
      for (int e = 1; e <= last; ++e) sum += q[e];
      cs.qsmax_total[k][j] += sum * 1000000.0;
    }
  return &cs.qsmax_total;
}
