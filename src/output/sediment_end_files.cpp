/*
 * Writes two end-of-run tables of the channel nodes: new against starting bed elevation, and
 * lateral sediment by class. The bed table can go to any open stream; write_bed_elevations opens
 * its own file anew, passes the stream on and leaves it open after a flush. The lateral table is
 * appended to its file, which is closed again. Links, nodes and classes count from 1.
 */
#include "output/sediment_end_files.h"

#include <algorithm>
#include <string>

#include "output/summary_view.h"
#include "base/fixed_files.h"
#include "base/error_record.h"

void write_bed_elevation_table(std::FILE* f, const summary_view& v) {
  const channel_sediment_state& cs = v.sediment.chan_sed;
  // With bed adjustment the new elevation is the channel's current bed; otherwise it comes from
  // new_bel, or prints as 0 without that table.
  const bool adjusted = v.sediment.sed_options.adjust_channel_bed == 1;
  std::fprintf(f, "Link Node  New Elev(m) Old ELev (m) struct_flag: 0 no structure, 1 - structure, 2 - lake \n");
  for (long j = 1; j <= v.channel.num_links; ++j) {
    const int t = v.channel.ltype[j];
    if (t & ltype_lake) {
      std::fprintf(f, "Link %5ld is a lake %5ld  \n", j, 2L);
      continue;
    }
    const long flag = (t & ltype_structure) ? 1 : 0;
    // A positive og_nx1 count takes precedence over nx but is capped at max_link_nodes: a count of
    // 12 with a maximum of 10 lists 10 nodes.
    const int nodes = v.channel.og_nx1 && v.channel.og_nx1[j] > 0
                          ? std::min(v.channel.og_nx1[j], v.channel.max_link_nodes)
                          : v.channel.nx[j];
    for (long k = 1; k <= nodes; ++k) {
      const double old_bel = cs.org_bel ? cs.org_bel[k][j] : 0.0;
      if (adjusted)
        std::fprintf(f, "%ld %ld %10.3lf %10.3lf %ld \n", j, k, v.channel.bel[k][j], old_bel, flag);
      else
        std::fprintf(f, "%ld %ld %10.3lf %10.3lf  %ld \n", j, k, cs.new_bel ? cs.new_bel[k][j] : 0.0, old_bel, flag);
    }
  }
}

bool write_bed_elevations(const summary_view& v) {
  const std::string name = fixed_file_name(fixed_file::new_bed_elevations);
  file_handle& file = v.files.bed_elevation_file;
  if (!open_file_handle(file, name, "w")) {
    char text[1200];
    std::snprintf(text, sizeof text, "Can't open the file for printing updated bed elevations: %s\n", name.c_str());
    print_message(summary_log, text);
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  write_bed_elevation_table(file.stream, v);
  std::fflush(file.stream);
  return true;
}

void write_fyssi_table(const summary_view& v) {
  const channel_sediment_state& cs = v.sediment.chan_sed;
  if (!v.project.fyssi_on || !cs.allocated) return;
  file_handle& file = v.files.fyssi_file;
  if (!open_file_handle(file, v.project.fyssi, "a")) return;
  std::FILE* f = file.stream;
  // Classes form the outer loop, so two links of 3 and 4 nodes give 7 values on each class line.
  for (int c = 1; c <= cs.classes.n; ++c) {
    for (int j = 1; j <= v.channel.num_links; ++j)
      for (int k = 1; k <= v.channel.nx[j]; ++k) std::fprintf(f, "%6.2lf ", cs.qlat_tot_sed[k][j][c]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n----------------------------------------------------------\n");
  close_file_handle(file);
}
