#include "output/sediment_end_files.h"

#include <algorithm>
#include <string>

#include "run/error_record.h"
#include "run/model_state.h"

void write_bed_elevation_table(std::FILE* f, const model_state& ms) {
  const channel_sediment_state& cs = ms.chan_sed;
  const bool adjusted = ms.sed_options.adjust_channel_bed == 1;
  std::fprintf(f, "Link Node  New Elev(m) Old ELev (m) struct_flag: 0 no structure, 1 - structure, 2 - lake \n");
  for (long j = 1; j <= ms.num_links; ++j) {
    const int t = ms.ltype[j];
    if (t & ltype_lake) {
      std::fprintf(f, "Link %5ld is a lake %5ld  \n", j, 2L);
      continue;
    }
    const long flag = (t & ltype_structure) ? 1 : 0;
    const int nodes = ms.og_nx1 && ms.og_nx1[j] > 0 ? std::min(ms.og_nx1[j], ms.max_link_nodes) : ms.nx[j];
    for (long k = 1; k <= nodes; ++k) {
      const double old_bel = cs.org_bel ? cs.org_bel[k][j] : 0.0;
      if (adjusted)
        std::fprintf(f, "%ld %ld %10.3lf %10.3lf %ld \n", j, k, ms.bel[k][j], old_bel, flag);
      else
        std::fprintf(f, "%ld %ld %10.3lf %10.3lf  %ld \n", j, k, cs.new_bel ? cs.new_bel[k][j] : 0.0, old_bel, flag);
    }
  }
}

bool write_bed_elevations(model_state& ms) {
  const std::string name = "new_bed_elevations.txt";
  file_handle& file = ms.bed_elevation_file;
  if (!open_file_handle(file, name, "w")) {
    char text[1200];
    std::snprintf(text, sizeof text, "Can't open the file for printing updated bed elevations: %s\n", name.c_str());
    print_message(summary_log, text);
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  write_bed_elevation_table(file.stream, ms);
  std::fflush(file.stream);
  return true;
}

void write_fyssi_table(model_state& ms) {
  const channel_sediment_state& cs = ms.chan_sed;
  if (!ms.project.fyssi_on || !cs.allocated) return;
  file_handle& file = ms.fyssi_file;
  if (!open_file_handle(file, ms.project.fyssi, "a")) return;
  std::FILE* f = file.stream;
  for (int c = 1; c <= cs.classes.n; ++c) {
    for (int j = 1; j <= ms.num_links; ++j)
      for (int k = 1; k <= ms.nx[j]; ++k) std::fprintf(f, "%6.2lf ", cs.qlat_tot_sed[k][j][c]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n----------------------------------------------------------\n");
  close_file_handle(file);
}
