/*
 * Writes link/node time series as text: a header, then blocks with one line per link. The block
 * writer takes a network description and [node][link] arrays, and picks the fields of a line by
 * the link's type bits; NaN marks an absent value and becomes the missing field. A linknode_writer
 * adds state for one quantity: each step scales its bound source into its own table and passes
 * that on as a block. Binding and opening must precede the header, which needs the bound kind and
 * link count, and the count must be restated before the file is closed.
 */
#include "output/linknode_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_network.h"
#include "output/output_view.h"
#include "base/error_record.h"

namespace {

// The position is the kind number of linknode_kind, so the order must not change: entry 8 is
// NO2_MASS and entry 31 STREAM_SED_FLUX, as in the enum.
constexpr const char* kind_names[] = {
    "STREAM_DEPTH",   "STREAM_FLOW",    "STREAM_STAGE",   "STREAM_VELOCITY", "FLOOD_STREAM_STAGE",
    "SUPERLINK_FLOW", "SUPERLINK_HEAD", "SUPERLINK_TILE_FLOW", "NO2_MASS",    "NO3_MASS",
    "NH4_MASS",       "ON_MASS",        "OP_MASS",        "DP_MASS",         "ALG_MASS",
    "CBOD_MASS",      "DO_MASS",        "NO2_CONC",       "NO3_CONC",        "NH4_CONC",
    "ON_CONC",        "OP_CONC",        "DP_CONC",        "ALG_CONC",        "CBOD_CONC",
    "DO_CONC",        "MASS",           "CONCENTRATION",  "TOTAL_NITROGEN",  "TOTAL_KJELDAHL_NITROGEN",
    "TOTAL_PHOSPHORUS", "STREAM_SED_FLUX",
};
constexpr int kind_count = static_cast<int>(sizeof(kind_names) / sizeof(kind_names[0]));

constexpr const char* missing_field = "0  -999.999   ";
// A link with at least one of these type bits gets a node count and node fields.
constexpr int channel_bits = 4 | 8 | 16;

// The value at [node][link], or NaN when the array does not hold it.
double at(const array2d<double>* a, int node, int link) {
  // The null and sign tests come first: a negative index cast to size_t would turn into a huge
  // number. Row 0 and column 0 exist in the arrays, though links and nodes count from 1.
  if (a == nullptr || !*a || node < 0 || link < 0 || static_cast<std::size_t>(node) >= a->rows() ||
      static_cast<std::size_t>(link) >= a->cols())
    return std::nan("");
  return (*a)[static_cast<std::size_t>(node)][link];
}

// A node's value by the mode; NaN when an array lacks it.
double node_value(const linknode_values& v, int node, int link, int mode) {
  const double a = at(v.first, node, link);
  if (mode == linknode_first) return a;
  const double b = at(v.second, node, link);
  // A NaN on either side carries through the subtraction, so the node prints as missing.
  if (mode == linknode_difference) return a - b;
  // NaN fails the comparison with 1e-7, hence the second test, which keeps it NaN instead of 0.
  // With a = 3, b = 2 gives 1.5, b = 0 gives 0.0 and b = NaN stays missing.
  return b > 1e-7 ? a / b : (std::isnan(b) ? b : 0.0);
}

// A null array reads as 0 for every link: no type bits, no lake, no nodes. The index itself is not
// checked, so the array must reach the link count.
int entry(const int* a, int i) { return a != nullptr ? a[i] : 0; }

}  // namespace

const char* linknode_kind_name(int kind) { return kind >= 0 && kind < kind_count ? kind_names[kind] : ""; }

namespace {

constexpr const char* count_label = "NUM_TS        ";

// The header lines before the NUM_TS value.
std::string header_start(int kind, int links, int time_step) {
  // Both the header and the later restating build this text, because its length is the file offset
  // of the NUM_TS value. Any change to the lines here moves both together.
  std::string text;
  if (kind >= 0 && kind < kind_count) text += std::string("TORVA_LINKNODE_") + kind_names[kind] + "\n";
  text += "NUM_LINKS     " + std::to_string(links) + "\n";
  text += "TIME_STEP     " + std::to_string(time_step) + "\n";
  return text + count_label;
}

}  // namespace

void write_linknode_header(std::FILE* file, int kind, int links, const linknode_timing& t) {
  if (file == nullptr) return;
  std::fputs(header_start(kind, links, t.time_step).c_str(), file);
  // The value is padded to ten characters, which hold the largest 32-bit int, so a later count
  // overwrites it without touching the line break.
  std::fprintf(file, "%-10d\n", t.count);
  std::fprintf(file, "START_TIME    %2d %2d %4d %2d %2d %2d\n", t.day, t.month, t.year, t.hour, t.minute, 0);
}

void restate_linknode_count(std::FILE* file, int kind, int links, int time_step, int count) {
  if (file == nullptr) return;
  // The offset is right only for the same kind, link count and interval as in the header. For
  // STREAM_FLOW, 12 links and 5 minutes it is 27 + 17 + 16 + 14 = 74.
  const long at = static_cast<long>(header_start(kind, links, time_step).size());
  std::fflush(file);
  if (std::fseek(file, at, SEEK_SET) != 0) return;
  std::fprintf(file, "%-10d", count);
  std::fflush(file);
  // Back to the end, so that a block written afterwards does not overwrite the first ones.
  std::fseek(file, 0, SEEK_END);
}

void write_linknode_ts(std::FILE* file, const linknode_links& net, int block, const linknode_values& values,
                       int mode) {
  if (file == nullptr) return;
  std::fprintf(file, "TS    %d\n", block);
  for (int i = 1; i <= net.links; ++i) {
    const int type = entry(net.ltype, i);
    // The three type tests are independent: a link with several bits set prints several fields on
    // its line, in the order lake, structure, channel. A link with none of them leaves an empty
    // line, which keeps line i for link i.
    if (type & ltype_lake) {
      const int lake = entry(net.lake_of_link, i);
      const bool has = mode != linknode_first && net.lake_values != nullptr && lake >= 1 && lake <= net.lake_count;
      if (has)
        std::fprintf(file, "-1 %6.5lf   ", net.lake_values[lake]);
      else
        std::fputs(missing_field, file);
    }
    if (type & ltype_structure) {
      // A structure has a single value, read from node 1 of the first array whatever the mode; it
      // is printed in mode linknode_first only.
      const double v = node_value(values, 1, i, linknode_first);
      if (mode == linknode_first && !std::isnan(v))
        std::fprintf(file, "-2  %6.5lf   ", v);
      else
        std::fputs(missing_field, file);
    }
    if (type & channel_bits) {
      const int valid = entry(net.valid, i);
      // The count announced is that of the printed nodes, so a reader knows how many fields
      // follow. With 3 valid and 5 printed nodes, the line starts with 5 and nodes 4 and 5 are
      // missing fields.
      const int printed = net.printed != nullptr ? net.printed[i] : valid;
      std::fprintf(file, "%d   ", printed);
      for (int j = 1; j <= printed; ++j) {
        const double v = j > valid ? std::nan("") : node_value(values, j, i, mode);
        if (std::isnan(v))
          std::fputs(missing_field, file);
        else
          std::fprintf(file, "1  %6.5lf   ", v);
      }
    }
    std::fputs("\n", file);
  }
  std::fputs("\n", file);
}

// The result only points into the channel record's arrays, so it must not outlive them or be kept
// across a reallocation.
linknode_links channel_linknode_links(const channel_record& channel) {
  linknode_links net;
  net.links = channel.num_links;
  // Every per-link array holds links 0..num_links once the network is read.
  const auto holds = [&](const array1d<int>& a) { return a && a.size() > static_cast<std::size_t>(channel.num_links); };
  if (!holds(channel.ltype) || !holds(channel.nx)) {
    // Without types or node counts no link can be described; zero links reduces a block to its TS
    // line and an empty line.
    net.links = 0;
    return net;
  }
  net.valid = channel.nx.data();
  net.printed = holds(channel.og_nx1) ? channel.og_nx1.data() : nullptr;
  net.ltype = channel.ltype.data();
  if (holds(channel.lakes.lake2link) && channel.lake_elev) {
    net.lake_of_link = channel.lakes.lake2link.data();
    net.lake_values = channel.lake_elev.data();
    // Entry 0 is unused, so an array of 5 entries serves lakes 1 to 4; the smaller limit keeps the
    // lake index inside it.
    net.lake_count = std::min(channel.lakes.num_lakes, static_cast<int>(channel.lake_elev.size()) - 1);
  }
  return net;
}

// ---- linknode_writer ----

void init_linknode_writer(linknode_writer& w) {
  close_linknode_writer(w);
  w.block = 0;
  // Matches neither source kind, so a step before binding reads no source.
  w.source_kind = -1;
}

namespace {

// Shared part of both bindings. The source arrays are borrowed and must stay valid for as long as
// steps are taken; the node table and lake values belong to the writer and are made anew.
void bind_common(linknode_writer& w, int kind, const int* nx1, const int* og_nx1, const int* ltype,
                 const int* lake2link, const double* lake_values, int lake_count, int links, int node_stride) {
  w.kind = kind;
  w.nx1 = nx1;
  w.og_nx1 = og_nx1;
  w.ltype = ltype;
  w.lake2link = lake2link;
  w.lake_source = lake_values;
  w.lake_count = lake_count;
  w.links = links > 0 ? links : 0;
  w.node_stride = node_stride > 0 ? node_stride : 0;
  w.lake_values.release();
  if (lake_count > 0) w.lake_values.grow(lake_count);
  w.node_table.reset();
  if (w.node_stride > 0) {
    // Rows are nodes and columns are links, both with an unused entry 0: a stride of 5 and 3 links
    // give 5 x 4 cells, for nodes 1 to 4.
    w.node_table = array2d<double>::make_contiguous(static_cast<std::size_t>(w.node_stride),
                                                    static_cast<std::size_t>(w.links) + 1);
    // A step fills channel links only, so the cells of other links keep this zero; a structure
    // link prints it from node 1.
    if (w.node_table)
      for (std::size_t r = 0; r < w.node_table.rows(); ++r)
        for (std::size_t c = 0; c < w.node_table.cols(); ++c) w.node_table[r][c] = 0.0;
  }
}

}  // namespace

// The flat source is laid out link by link, node_stride values each, so the stride must be the one
// the source was built with.
void bind_linknode_flat(linknode_writer& w, int kind, const double* source, const int* nx1, const int* og_nx1,
                        const int* ltype, const int* lake2link, const double* lake_values, int lake_count,
                        int links, int node_stride) {
  bind_common(w, kind, nx1, og_nx1, ltype, lake2link, lake_values, lake_count, links, node_stride);
  w.source_kind = 1;
  w.flat_source = source;
  w.rows_source = nullptr;
}

void bind_linknode_rows(linknode_writer& w, int kind, const array2d<double>* source, const int* nx1,
                        const int* og_nx1, const int* ltype, const int* lake2link, const double* lake_values,
                        int lake_count, int links, int node_stride) {
  bind_common(w, kind, nx1, og_nx1, ltype, lake2link, lake_values, lake_count, links, node_stride);
  w.source_kind = 2;
  w.rows_source = source;
  w.flat_source = nullptr;
}

void open_linknode_writer(linknode_writer& w, const std::string& name, const std::string& part,
                          const std::string& extension, double factor) {
  const std::string full = name + part + extension;
  w.name = full;
  w.factor = factor;
  if (!open_file_handle(w.file, full, "w")) {
    print_message(summary_log, "Error: unable to open file " + full + "\n");
  }
}

void write_linknode_writer_header(linknode_writer& w, const linknode_timing& timing) {
  // Kept even without an open file, since restating the count needs the same interval to find its
  // offset.
  w.time_step = timing.time_step;
  if (w.file.is_open()) write_linknode_header(w.file.stream, w.kind, w.links, timing);
}

void restate_linknode_writer_count(linknode_writer& w) {
  if (w.file.is_open()) restate_linknode_count(w.file.stream, w.kind, w.links, w.time_step, w.block);
}

void write_linknode_step(linknode_writer& w) {
  const bool table = static_cast<bool>(w.node_table);
  for (int i = 1; i <= w.links; ++i) {
    const int type = entry(w.ltype, i);
    if (type & channel_bits) {
      const int printed = entry(w.og_nx1, i);
      const int valid = entry(w.nx1, i);
      for (int j = 1; j <= printed; ++j) {
        // A node outside the table is not stored.
        if (!table || static_cast<std::size_t>(j) >= w.node_table.rows()) break;
        double v = 0.0;
        if (j < valid) {
          // A flat value sits at link x stride + node: with stride 5, link 2 and node 3 it is
          // entry 13, stored in the table at [3][2]. A zero factor gives 0.0 and is never divided
          // by.
          if (w.source_kind == 1 && w.flat_source != nullptr && w.factor != 0.0)
            v = w.flat_source[static_cast<std::size_t>(i) * static_cast<std::size_t>(w.node_stride) +
                              static_cast<std::size_t>(j)] / w.factor;
          else if (w.source_kind == 2 && w.factor != 0.0) {
            const double s = at(w.rows_source, j, i);
            // An entry the source does not hold becomes 0.0 here, so it prints as a value and not
            // as the missing field.
            v = std::isnan(s) ? 0.0 : s / w.factor;
          }
        }
        w.node_table[static_cast<std::size_t>(j)][i] = v;
      }
    } else if (type & ltype_lake) {
      const int lake = entry(w.lake2link, i);
      if (w.lake_source != nullptr && lake >= 1 && lake <= w.lake_count && w.factor != 0.0)
        w.lake_values[lake] = w.lake_source[lake] / w.factor;
    }
  }
  if (w.file.is_open()) {
    linknode_links net;
    net.links = w.links;
    net.valid = w.nx1;
    net.printed = w.og_nx1;
    net.ltype = w.ltype;
    linknode_values values;
    values.first = &w.node_table;
    write_linknode_ts(w.file.stream, net, w.block, values, linknode_first);
  } else {
    print_message(nullptr, "Error writing to link/node file...\n");
  }
  // Blocks are numbered from 0, so after three steps this is 3: the number of the next block and
  // also the count that goes into NUM_TS.
  ++w.block;
}

void close_linknode_writer(linknode_writer& w) {
  close_file_handle(w.file);
  w.node_table.reset();
  w.lake_values.release();
}
