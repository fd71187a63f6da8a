/*
 * Lists channel links with a single node and stream pieces whose bed lies above the ground, and
 * writes each list to its own file. The text is built in memory by functions that just read the
 * network, and the two writers pass it to one shared helper that opens, fills and closes the file.
 * Both lists need the network's links, nodes and beds to be set up first.
 */
#include "channel/chan_diagnostics.h"

#include <cstdio>

#include "channel/channel_network.h"
#include "base/fixed_files.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

bool write_text(const char* name, const std::string& text) {
  file_handle file;
  if (!open_file_handle(file, name, "w")) {
    error_record.set(err_output_file_open, {}, name);
    report_error(error_record);
    return false;
  }
  std::fputs(text.c_str(), file.stream);
  close_file_handle(file);
  return true;
}

}  // namespace

std::string short_links_text(const channel_network& net) {
  std::string text = "Links with 1 node:\n";
  char line[32];
  for (int j = 1; j <= net.num_links; ++j) {
    if (net.nx[j] != 1) continue;
    std::snprintf(line, sizeof line, "%d\n", j);
    text += line;
  }
  return text;
}

std::string bad_thalweg_text(const channel_network& net, const array1d<double>& elevation) {
  std::string text =
      "Problem    link    node    thalweg     cell    elev\n"
      "--> problem codes: 0=thalweg>cell elev, 1= difference <0.5, 2= difference<1.0, 3=difference>3.5\n";
  const grid_stream_tables& g = net.gst;
  char line[160];
  for (int i = 1; i <= g.num_stream_cells; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i] && k <= g.max_cell_nodes; ++k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      // The link, node and cell are checked before they serve as indices below, so an entry
      // outside the network or the elevation array is passed over.
      if (!net.holds_link(link) || !net.holds_node(node)) continue;
      if (cell < 1 || static_cast<std::size_t>(cell) >= elevation.size()) continue;
      const double bed = net.bel[node][link], ground = elevation[static_cast<std::size_t>(cell)];
      // Written as a negated comparison so that a bed or ground that is not a number is skipped
      // too.
      if (!(bed > ground)) continue;
      std::snprintf(line, sizeof line, "0     %4d    %4d   %lf   %d   %lf\n", link, node, bed, cell, ground);
      text += line;
    }
  return text;
}

bool write_short_links(const channel_network& net) {
  return write_text(fixed_file_name(fixed_file::short_links), short_links_text(net));
}

bool write_bad_thalweg(const channel_network& net, const array1d<double>& elevation) {
  return write_text(fixed_file_name(fixed_file::bad_thalweg), bad_thalweg_text(net, elevation));
}
