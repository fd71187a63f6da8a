/*
 * Saves the constituent and sediment masses at a run's end as a text file beside the hot starts,
 * and reads that file back for a run that continues from them. Writing passes one writer through a
 * function per section; reading fills a local carried_constituents through state_reader, and the
 * record receives it only once the whole file is accepted. Both sides derive from the run's own
 * set-up which places a section has, and the file gives only line counts. Section order, field
 * order and the tests of what is held must therefore change together on both sides.
 */
#include "transport/constituent_hot_start.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/hot_start_moment.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/text_format.h"
#include "channel/chan_hotstart.h"
#include "input/text_reader.h"
#include "input/value_limits.h"
#include "transport/chan_contam_steps.h"
#include "transport/constituents_view.h"
#include "transport/sediment_record.h"

namespace {

// The reader compares the whole first line with this text, so any change to it makes existing
// files unreadable.
constexpr const char* first_line = "TORVA_CONSTITUENT_STATE";

// The line after the first: the moment the writing run ended.
std::string moment_line(double ended_at) { return hot_start_moment_words(ended_at) + "\n"; }
// Used for both the written and the read name; the two must stay alike for a run to find its
// predecessor's file.
constexpr const char* suffix = ".constituents";
// The rounding of the overland hot start's depths (m), and the agreement of
// a mass with its concentration in the water of its place (the volume the
// transport last saw beside the one the hot start gives).
constexpr double depth_print = 1e-6;
// A share of the larger of the two masses compared: with 100 g as the larger, a difference of up
// to 5 g passes.
constexpr double agreement = 0.05;

// The base of the channel hot-start pair a card names: the constituent
// state stands beside the pair as "<base>.constituents", whichever name of
// the pair the card gives.
std::string chan_pair_base(const std::string& given) {
  // Cuts the last four characters, the length of an extension such as ".dht", so "run.dht" gives
  // "run". A name of four characters or fewer stays whole, and an empty one stays empty, which the
  // callers test for.
  std::string depth = chan_hotstart_pair(given).depth;
  if (depth.size() > 4) depth.resize(depth.size() - 4);
  return depth;
}

// Nodes vary fastest: with a node extent of 10, node 3 of link 2 is at 23. Nodes must stay below
// the extent, or two places would share an index.
std::size_t flat(const channel_record& ch, int link, int node) {
  return static_cast<std::size_t>(link) * static_cast<std::size_t>(ch.node_extent) + static_cast<std::size_t>(node);
}

// The smaller of the two numbers keeps every constituent_type[c] below within the array, even when
// that array is shorter than the count.
int constituent_count(const constituents_record& con) {
  return std::min(con.num_constituents, con.constituent_type.size);
}

// Type 3, the nutrient soil pools, passes neither this test nor the next, so those pools get no
// line in any section.
bool contaminant(const constituents_record& con, int c) { return con.constituent_type[c] == 1; }
// The nutrient species travel in the overland water as the contaminants do.
bool nutrient_species(const constituents_record& con, int c) { return con.constituent_type[c] == 2; }
bool in_overland_water(const constituents_record& con, int c) {
  return contaminant(con, c) || nutrient_species(con, c);
}

// Asked when writing, when the channel stores have to exist already because write_channel reads
// them directly.
bool channel_held(const constituents_record& con, const channel_record& ch) {
  return con.chan_contam_ready != 0 && ch.num_links >= 1;
}

// Both arrays must be there, because write_lakes indexes them without a test of its own.
bool lakes_held(const constituents_record& con, const channel_record& ch) {
  return channel_held(con, ch) && con.chan_lake_count >= 1 && con.lake_mass && con.lake_conc;
}

// The same for a run whose channel stores are not made yet (the set-up reads
// the file before it makes them).
bool channel_to_hold(const constituents_record& con, const channel_record& ch) {
  // Judges by the switches and the network alone, not by chan_contam_ready as channel_held does.
  return con.chan_con_trans != 0 && ch.chan_explicit != 0 && ch.num_links >= 1;
}

// A negative lake count is taken as none, so that sizes computed from it cannot wrap around when
// made unsigned.
int lakes_to_hold(const channel_record& ch) { return ch.chan_lakes_on ? std::max(ch.lakes.num_lakes, 0) : 0; }

// The overland sediment classes of a run that erodes its surface, 0 without.
int sediment_classes(const sediment_record& sed, const project_cards& p, int cells) {
  // Writer and reader both take the number of classes from here. The null test has to come before
  // the dimensions are read.
  const ov_sed* ov = sed.ov_sediment.get();
  const int n = sed.sed_options.num_sed_classes;
  if (!carries_overland_sediment(p) || ov == nullptr || n < 1 || cells < 1) return 0;
  // Cells and classes count from 1, so each dimension must exceed the highest index: 100 cells
  // need a first dimension of at least 101. An array that is too small counts as no sediment.
  const bool held = ov->vol_sed.dim1() > static_cast<std::size_t>(cells) &&
                    ov->vol_sed.dim2() > static_cast<std::size_t>(n) && ov->vol_sed.dim3() > 4;
  return held ? n : 0;
}

// ---- Writing ----

struct writer {
  // The stream is borrowed: write_constituent_state opens and closes it, and the references must
  // outlive the writer.
  std::FILE* f;
  const constituents_record& con;
  const channel_record& ch;
  int cells;
  bool ok = true;
  // The write stands left of the "&&", so later lines are still attempted after a failure, but ok
  // cannot return to true.
  void line(const std::string& text) { ok = std::fputs(text.c_str(), f) >= 0 && ok; }
};

// The line count goes out first because the reader checks it before it reads the lines, so the
// counting loop and the writing loop must select the same places. Seventeen significant digits
// bring a double back exactly.
void write_overland(writer& w) {
  const constituents_record& con = w.con;
  const int n = constituent_count(con), cells = w.cells;
  int lines = 0;
  for (int c = 1; c <= n; ++c) lines += in_overland_water(con, c) ? cells : 0;
  w.line(format_text("overland %d\n", lines));
  for (int c = 1; c <= n; ++c)
    for (int j = 1; in_overland_water(con, c) && j <= cells; ++j)
      w.line(format_text("%d %d %.17g %.17g %.17g\n", c, j, con.ov_mass.at(c, j), con.ov_conc.at(c, j),
                         con.land_mass.at(c, j)));
}

// Only contaminants are written: two of them on 100 cells with three layers make 600 lines.
void write_soil(writer& w) {
  const constituents_record& con = w.con;
  const int n = constituent_count(con), cells = w.cells, layers = con.num_soil_layers;
  int lines = 0;
  for (int c = 1; c <= n; ++c) lines += contaminant(con, c) ? cells * layers : 0;
  w.line(format_text("soil %d\n", lines));
  for (int c = 1; c <= n; ++c)
    for (int j = 1; contaminant(con, c) && j <= cells; ++j)
      for (int k = 1; k <= layers; ++k)
        w.line(format_text("%d %d %d %.17g %.17g\n", c, j, k, con.soil_mass.at(c, j, k), con.soil_conc.at(c, j, k)));
}

// Covers contaminants and nutrient species, on the links chan_contam_link accepts. The reader
// counts its expected lines with the same test, so a change to one needs the other.
void write_channel(writer& w) {
  const constituents_record& con = w.con;
  const channel_record& ch = w.ch;
  const int n = constituent_count(con);
  int lines = 0;
  for (int c = 1; c <= n; ++c)
    for (int i = 1; in_overland_water(con, c) && i <= ch.num_links; ++i)
      if (chan_contam_link(ch.ltype[i])) lines += ch.nx[i];
  w.line(format_text("channel %d\n", lines));
  for (int c = 1; c <= n; ++c)
    for (int i = 1; in_overland_water(con, c) && i <= ch.num_links; ++i)
      for (int k = 1; chan_contam_link(ch.ltype[i]) && k <= ch.nx[i]; ++k) {
        // Mass and concentration are stored per constituent in one row over all nodes, addressed
        // by the flat index.
        const int e = static_cast<int>(flat(ch, i, k));
        w.line(format_text("%d %d %d %.17g %.17g\n", c, i, k, con.chan_node_mass.at(c, e), con.chan_conc.at(c, e)));
      }
}

// Relies on lakes_held having been checked by the caller. Nutrient species in the lakes get no
// lines.
void write_lakes(writer& w) {
  const constituents_record& con = w.con;
  const int n = constituent_count(con), lakes = con.chan_lake_count;
  int lines = 0;
  for (int c = 1; c <= n; ++c) lines += contaminant(con, c) ? lakes : 0;
  w.line(format_text("lakes %d\n", lines));
  for (int c = 1; c <= n; ++c)
    for (int L = 1; contaminant(con, c) && L <= lakes; ++L)
      w.line(format_text("%d %d %.17g %.17g\n", c, L, con.lake_mass[c][L], con.lake_conc[c][L]));
}

// The suspended (slot 2) and deposited (slot 3) volumes of every class on
// every cell; the eroded and outlet slots are the run's own totals.
void write_sediment(writer& w, const sediment_record& sed, int classes, bool flowing) {
  // Whether the surface was still flowing travels on the section's own line, so it is lost when no
  // sediment section is written.
  w.line(format_text("sediment %d flowing %d\n", classes * w.cells, flowing ? 1 : 0));
  for (int k = 1; k <= classes; ++k)
    for (int j = 1; j <= w.cells; ++j) {
      // The array runs cell, class, slot, while the file runs class by class; each line names
      // both, so the reader does not depend on that order.
      double* const* slots = sed.ov_sediment->vol_sed[static_cast<std::size_t>(j)];
      w.line(format_text("%d %d %.17g %.17g\n", k, j, slots[k][2], slots[k][3]));
    }
}

// The contaminant sorbed to the overland suspension (with the sediment).
bool sorbed_held(const constituents_record& con, const project_cards& p, int classes, int cells) {
  // The sorbed mass goes with the sediment, so without sediment classes there is nothing to hold.
  // Each contaminant's row must reach the last cell; a single short row rules out the whole
  // section.
  if (classes < 1 || p.sediment_contam == 0 || con.ov_con_trans == 0) return false;
  for (int c = 1; c <= constituent_count(con); ++c)
    if (contaminant(con, c) && con.ov_sed_contam_mass.row_length(c) <= cells) return false;
  return true;
}

// The stored total includes the dissolved part, so the line gives the difference that
// ov_sorbed_mass works out, not the array's value.
void write_sorbed(writer& w) {
  const constituents_record& con = w.con;
  const int n = constituent_count(con);
  int lines = 0;
  for (int c = 1; c <= n; ++c) lines += contaminant(con, c) ? w.cells : 0;
  w.line(format_text("sorbed %d\n", lines));
  for (int c = 1; c <= n; ++c)
    for (int j = 1; contaminant(con, c) && j <= w.cells; ++j)
      w.line(format_text("%d %d %.17g\n", c, j, ov_sorbed_mass(con, w.ch, c, j)));
}

// The channel sand and wash load, held when the network has no erodible bed
// (whose elevations the channel hot start does not keep) and no channel
// lakes (whose suspended and settled sediment the file does not keep).
bool chan_sediment_held(const sediment_record& sed, const channel_record& ch) {
  // The answer is for the whole network: one erodible link is enough to leave out the section.
  // Writer and reader both ask here, so a file's section is skipped when the reading run does not
  // qualify.
  const channel_sediment_state& cs = sed.chan_sed;
  if (!sed.chan_sediment || !cs.allocated || ch.num_links < 1 || ch.chan_lakes_on) return false;
  for (int i = 1; i <= ch.num_links; ++i)
    if (ch.ltype[i] & ltype_erodible) return false;
  // At least one class is needed; either group alone may be empty.
  return cs.classes.nsand >= 0 && cs.classes.nfine >= 0 && cs.classes.nsand + cs.classes.nfine >= 1;
}

// Unlike write_channel, this takes the nodes of every link without testing its type. One line
// holds all classes of a node, so two sand classes and one fine class give five fields.
void write_chan_sediment(writer& w, const sediment_record& sed) {
  const channel_record& ch = w.ch;
  const channel_sediment_state& cs = sed.chan_sed;
  int lines = 0;
  for (int i = 1; i <= ch.num_links; ++i) lines += ch.nx[i];
  w.line(format_text("channel_sediment %d\n", lines));
  for (int i = 1; i <= ch.num_links; ++i)
    for (int k = 1; k <= ch.nx[i]; ++k) {
      // The file names the link before the node, but the arrays are indexed node first.
      std::string text = format_text("%d %d", i, k);
      for (int s = 1; s <= cs.classes.nsand; ++s) text += format_text(" %.17g", cs.ch_sand_vol[k][i][s]);
      for (int m = 1; m <= cs.classes.nfine; ++m) text += format_text(" %.17g", cs.ch_wash_vol[k][i][m]);
      w.line(text + "\n");
    }
}

// ---- Reading ----

class state_reader {
 public:
  // The view, the name and the result are kept by reference and must outlive the reader.
  state_reader(const constituents_view& v, const std::string& name, carried_constituents& out)
      : v_(v), name_(name), out_(out) {}

  // The file is closed whether or not its content was accepted. After a false return the result
  // may be partly filled, so the caller has to discard it.
  bool read() {
    if (!open_file_handle(file_, name_, "r")) return refuse_file("it does not open for reading");
    const bool ok = header() && sections();
    close_file_handle(file_);
    return ok;
  }

 private:
  const constituents_view& v_;
  const std::string& name_;
  carried_constituents& out_;
  file_handle file_;
  std::string line_;
  std::vector<std::string> words_;
  int line_number_ = 0;
  std::vector<double> suspended_;  // per cell, the classes read so far (m3)

  // For failures before any line is read, hence no line number. Both refusals set the stop flag
  // and return false, so that a caller can report and leave in one statement.
  bool refuse_file(const std::string& why) {
    print_message(summary_log, format_text("Error: the constituent state file %s beside the hot starts cannot be "
                                           "read: %s.\n",
                                           name_.c_str(), why.c_str()));
    error_record.set(own_message_code);
    error_record.stop = 1;
    return false;
  }
  // Quotes the current line and its number, so it must be called before another line is read.
  bool refuse(const std::string& why) {
    print_message(summary_log,
                  format_text("Error: constituent state file %s, line %d: ", name_.c_str(), line_number_) + why +
                      format_text(" (the line: %s).\n", quoted_value(line_).c_str()));
    error_record.set(own_message_code);
    error_record.stop = 1;
    return false;
  }
  // The line number also advances at the end of the file and the line is emptied, so a message
  // about a file cut short points just past its last line.
  bool next() {
    if (read_line_raw(line_, file_) == 0) {
      ++line_number_;
      line_.clear();
      return false;
    }
    ++line_number_;
    words_.clear();
    append_words(line_, words_);
    return true;
  }
  // Fields count from 0. A missing field, a word that is no whole number and a number out of range
  // all give false; in the last case the value has already been set, so callers must look at the
  // result first.
  bool whole(std::size_t k, int& value, int low, int high) {
    return k < words_.size() && whole_of(words_[k], value) && value >= low && value <= high;
  }
  // Infinite, undefined and negative numbers are refused here, so the stores receive only finite
  // amounts of 0 or more.
  bool real(std::size_t k, double& value) {
    return k < words_.size() && real_of(words_[k], value) && std::isfinite(value) && value >= 0.0;
  }

  // A value of field k beyond what its place can hold; false (a refusal).
  bool beyond(std::size_t k, const char* what, const std::string& range) {
    // The message counts fields from 1, so index 2 is shown as field 3. The field must exist,
    // which holds because callers have already parsed it.
    return refuse(format_text("the %s (field %zu, %s) is beyond what its place can hold: %s", what, k + 1,
                              quoted_value(words_[k]).c_str(), range.c_str()));
  }

  // The water of cell j (m3) the overland hot start gave, with the rounding
  // of its depth's print (a micrometre).
  double cell_water(int j) const {
    // A cell beyond the depth array or with a negative depth counts as dry. The added micrometre
    // still leaves it some water: on a 100 m grid, 0.01 m3.
    const auto k = static_cast<std::size_t>(j);
    const double depth = k < v_.overland.ov_depth.size() ? std::max(v_.overland.ov_depth[k], 0.0) : 0.0;
    return (depth + depth_print) * v_.clock.gridsize * v_.clock.gridsize;
  }

  double node_water(int link, int node) const {
    // The area is indexed node first, the reverse of the file's order. A missing area or length
    // gives a volume of 0.
    const channel_record& ch = v_.channel;
    const double a = ch.area ? std::max(ch.area[node][link], 0.0) : 0.0;
    const double dx = ch.chan_dx.size() > static_cast<std::size_t>(link) ? ch.chan_dx[link] : 0.0;
    return a * dx;
  }
  // Gives 0 for a lake the volumes do not reach, so dissolved_fits then treats it as dry.
  double lake_water(int L) const {
    const channel_record& ch = v_.channel;
    return ch.lake_volume.size() > static_cast<std::size_t>(L) ? std::max(ch.lake_volume[L], 0.0) : 0.0;
  }

  // A dissolved mass (field k) and its concentration (field k + 1) in water
  // of `volume` m3: the concentration at most most_dissolved_conc_g_m3, the
  // mass at most that in the water; with `agree`, the mass the
  // concentration gives in that water (within the rounding of the volume).
  // A node or lake with no water keeps what it held on its bed, at no
  // concentration, until water returns.
  bool dissolved_fits(std::size_t k, double mass, double conc, double volume, const char* place, bool agree) {
    // The concentration limit needs no volume, so it is tested first and holds for dry places too.
    if (conc > most_dissolved_conc_g_m3)
      return beyond(k + 1, "concentration", format_text("0 to %g g/m3", most_dissolved_conc_g_m3));
    // This has to come before the mass limit, which is 0 g without water and would refuse mass
    // left on a dry bed.
    if (agree && !(volume > 0.0) && conc == 0.0) return true;
    const double most = most_dissolved_conc_g_m3 * volume;
    if (mass > most)
      return beyond(k, "dissolved mass",
                    format_text("0 to %.6g g, %g g/m3 of the %.6g m3 of water %s holds", most,
                                most_dissolved_conc_g_m3, volume, place));
    // Overland cells stop here: their mass must fit the water, but need not match the
    // concentration.
    if (!agree) return true;
    const double expected = conc * volume;
    // At 2 g/m3 in 50 m3 the expected mass is 100 g: 104 g passes, as 4 is below 5.2, and 106 g is
    // refused, as 6 is above 5.3. The small constant lets tiny masses differ by rounding.
    if (std::fabs(mass - expected) > agreement * std::max(mass, expected) + 1e-9)
      return refuse(format_text("the mass (field %zu, %s g) and the concentration (field %zu, %s g/m3) disagree: "
                                "the concentration gives %.6g g in the %.6g m3 of water %s holds",
                                k + 1, words_[k].c_str(), k + 2, words_[k + 1].c_str(), expected, volume, place));
    return true;
  }

  // The moment line after the first, when the file has one (the next line
  // read then).
  bool read_moment_line() {
    // Without a moment line the words stay as they are, and the header reads this same line as the
    // constituents line.
    if (words_.empty() || words_[0] != hot_start_moment_key) return true;
    double at = 0.0;
    // The condition is written as "not above 0" so that an undefined number fails it as well.
    if (words_.size() != 2 || !real_of(words_[1], at) || !std::isfinite(at) || !(at > 0.0))
      return refuse(format_text("the second line gives \"%s\" and the Julian day the run that wrote the file "
                                "ended (above 0)",
                                hot_start_moment_key));
    out_.written_at = at;
    // One line further on, so that the header finds the constituents line in words_ on either
    // path.
    if (!next()) return refuse("the file ends after its moment line");
    return true;
  }

  // Compares the file's make-up with this run before any section is read, then sets the sizes by
  // which the sections allocate and index their arrays.
  bool header() {
    const constituents_record& con = v_.constituents;
    if (!next() || line_ != first_line)
      return refuse(format_text("the file does not begin with \"%s\": it is not the constituent state a run "
                                "writes beside its hot starts",
                                first_line));
    if (!next()) return refuse("the file ends after its first line");
    if (!read_moment_line()) return false;
    const int n = constituent_count(con);
    int count = 0;
    // The word count must match the stated number: three constituents need five words, the key,
    // the number and three types. This makes the type fields read below certain to exist.
    if (words_.empty() || words_[0] != "constituents" || !whole(1, count, 0, 1 << 20) ||
        words_.size() != static_cast<std::size_t>(count) + 2)
      return refuse("the line after the first (and its moment line) gives \"constituents\", their number and the "
                    "type of each");
    if (count != n)
      return refuse(format_text("the file holds %d constituents; this run has %d: the hot starts are of another "
                                "project",
                                count, n));
    for (int c = 1; c <= n; ++c) {
      int type = 0;
      // Later lines name a constituent by its number alone, so each number must have the same type
      // in both runs.
      if (!whole(static_cast<std::size_t>(c) + 1, type, -1000, 1000) || type != con.constituent_type[c])
        return refuse(format_text("constituent %d is of type %s in the file and of type %d in this run", c,
                                  words_[static_cast<std::size_t>(c) + 1].c_str(), con.constituent_type[c]));
    }
    int cells = 0, layers = 0;
    if (!next() || words_.size() != 4 || words_[0] != "cells" || words_[2] != "layers" ||
        !whole(1, cells, 0, 1 << 30) || !whole(3, layers, 0, 1000))
      return refuse("the third line gives \"cells\" with the number of cells and \"layers\" with the soil layers");
    if (cells != v_.grid.num_cells)
      return refuse(format_text("the file is of %d cells; this run's watershed has %d", cells, v_.grid.num_cells));
    out_.cells = cells;
    // The layers are stored without comparison, since a file without a soil section gives 0; the
    // soil section compares them when this run needs it.
    out_.layers = layers;
    // Link 0 gets slots too, because flat() counts from the link number itself: three links with
    // an extent of 10 make 40 slots, the last being node 9 of link 3.
    out_.node_slots = static_cast<std::size_t>(std::max(v_.channel.node_extent, 1)) *
                      static_cast<std::size_t>(std::max(v_.channel.num_links, 0) + 1);
    // Taken from this run's set-up, as the file's header does not give a number of lakes.
    out_.lake_count = lakes_to_hold(v_.channel);
    return true;
  }

  bool sections() {
    // The position in this list is the section number used in section() and place(), and must
    // match the order in which write_constituent_state writes.
    const char* order[] = {"overland", "soil",   "channel",          "lakes",
                           "sediment", "sorbed", "channel_sediment", "end"};
    std::size_t at = 0;
    while (true) {
      if (!next()) return refuse("the file ends before its \"end\" line: it was cut short");
      // The search runs forward from the section after the last one read. After "soil", "lakes" is
      // found and the channel section counts as absent, while a second "soil" or a late "overland"
      // is refused.
      std::size_t s = at;
      while (s < std::size(order) && (words_.empty() || words_[0] != order[s])) ++s;
      if (s == std::size(order))
        return refuse("a section line stands here: \"overland\", \"soil\", \"channel\", \"lakes\", \"sediment\", "
                      "\"sorbed\" or \"channel_sediment\" with its line count, in this order, each once, then \"end\"");
      // The last line has to be "end", and a further line after it is refused, so a true result
      // from next() is the failure here.
      if (s == 7) {
        if (words_.size() != 1) return refuse("the \"end\" line holds the word alone");
        if (next()) return refuse("text follows the \"end\" line");
        return true;
      }
      int lines = 0, flowing = 0;
      if (s == 4) {
        // The sediment line alone carries four words; the flag is kept even if the section itself
        // is then skipped.
        if (words_.size() != 4 || !whole(1, lines, 0, 1 << 30) || words_[2] != "flowing" || !whole(3, flowing, 0, 1))
          return refuse("the \"sediment\" line gives its line count, then \"flowing\" with 0 or 1");
        out_.surface_flowing = flowing == 1;
      } else if (words_.size() != 2 || !whole(1, lines, 0, 1 << 30)) {
        return refuse(format_text("the \"%s\" line gives its line count alone", order[s]));
      }
      if (!section(s, lines)) return false;
      // Moving past this section is what stops it from being given twice.
      at = s + 1;
    }
  }

  // Handles one section whole: skips it if this run has no store for it, otherwise sizes the
  // arrays, works out how many lines the run's places need, compares, and reads them. The
  // section's flag is raised last, so a raised flag means that every place was filled.
  bool section(std::size_t s, int lines) {
    const constituents_record& con = v_.constituents;
    const int n = constituent_count(con), N = out_.cells, layers = out_.layers;
    // One mark per place, the same size as the section's arrays except for channel sediment, where
    // one line fills all classes of a node.
    std::vector<char> seen;
    std::size_t expected = 0;
    switch (s) {
      case 0:
        // A skipped section must still be read past, or its lines would be taken for section
        // lines.
        if (!con.ov_con_trans) return skip(lines);
        seen.assign(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(N + 1), 0);
        for (std::vector<double>* a : {&out_.ov_mass, &out_.ov_conc, &out_.land_mass}) a->assign(seen.size(), 0.0);
        for (int c = 1; c <= n; ++c) expected += contaminant(con, c) ? static_cast<std::size_t>(N) : 0;
        // A file written before the nutrient species went on holds the
        // contaminants alone; then the species start afresh.
        if (static_cast<std::size_t>(lines) != expected) {
          // With two contaminants, three species and 100 cells, 200 lines mean contaminants alone
          // and 500 mean both. With any other number, expected stays at 500 and the check below
          // refuses the file.
          for (int c = 1; c <= n; ++c) expected += nutrient_species(con, c) ? static_cast<std::size_t>(N) : 0;
          out_.overland_nutrients = static_cast<std::size_t>(lines) == expected && con.num_vok_constituents > 0;
        }
        break;
      case 1:
        if (!v_.project.soil_con_trans) return skip(lines);
        // The line count alone could agree by chance with another division into constituents and
        // layers, so the layers are compared first.
        if (layers != con.num_soil_layers)
          return refuse(format_text("the soil section is of %d layers; this run's soil column has %d", layers,
                                    con.num_soil_layers));
        seen.assign(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(N + 1) *
                        static_cast<std::size_t>(layers + 1),
                    0);
        for (std::vector<double>* a : {&out_.soil_mass, &out_.soil_conc}) a->assign(seen.size(), 0.0);
        for (int c = 1; c <= n; ++c)
          expected += contaminant(con, c) ? static_cast<std::size_t>(N) * static_cast<std::size_t>(layers) : 0;
        break;
      case 2:
        // Uses the set-up test, as the stores may not exist yet; the link types and node counts
        // must be in place already.
        if (!channel_to_hold(con, v_.channel)) return skip(lines);
        seen.assign(static_cast<std::size_t>(n + 1) * out_.node_slots, 0);
        for (std::vector<double>* a : {&out_.node_mass, &out_.node_conc}) a->assign(seen.size(), 0.0);
        for (int c = 1; c <= n; ++c)
          for (int i = 1; contaminant(con, c) && i <= v_.channel.num_links; ++i)
            if (chan_contam_link(v_.channel.ltype[i])) expected += static_cast<std::size_t>(v_.channel.nx[i]);
        // As the overland section: the nutrient species follow when written.
        if (static_cast<std::size_t>(lines) != expected) {
          // The nutrient lines must cover the same links as the contaminant lines, so the link
          // test is repeated here.
          for (int c = 1; c <= n; ++c)
            for (int i = 1; nutrient_species(con, c) && i <= v_.channel.num_links; ++i)
              if (chan_contam_link(v_.channel.ltype[i])) expected += static_cast<std::size_t>(v_.channel.nx[i]);
          out_.channel_nutrients = static_cast<std::size_t>(lines) == expected && con.num_vok_constituents > 0;
        }
        break;
      case 4: {
        // The file does not state its number of classes; a different number shows up only as a
        // line count that does not match.
        const int classes = sediment_classes(v_.sediment, v_.project, N);
        if (classes < 1) return skip(lines);
        out_.sed_classes = classes;
        seen.assign(static_cast<std::size_t>(classes + 1) * static_cast<std::size_t>(N + 1), 0);
        for (std::vector<double>* a : {&out_.sed_suspended, &out_.sed_deposited}) a->assign(seen.size(), 0.0);
        expected = static_cast<std::size_t>(classes) * static_cast<std::size_t>(N);
        break;
      }
      case 5:
        // Sorbed mass is read only where this run holds sediment of its own.
        if (!sorbed_held(con, v_.project, sediment_classes(v_.sediment, v_.project, N), N)) return skip(lines);
        seen.assign(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(N + 1), 0);
        out_.sorbed_mass.assign(seen.size(), 0.0);
        for (int c = 1; c <= n; ++c) expected += contaminant(con, c) ? static_cast<std::size_t>(N) : 0;
        break;
      case 6: {
        if (!chan_sediment_held(v_.sediment, v_.channel)) return skip(lines);
        out_.nsand = v_.sediment.chan_sed.classes.nsand;
        out_.nfine = v_.sediment.chan_sed.classes.nfine;
        seen.assign(out_.node_slots, 0);
        // Each node has one slot per class plus the unused slot 0, so the stride is the number of
        // classes plus one; chan_sediment_place relies on it.
        out_.chan_sand.assign(out_.node_slots * static_cast<std::size_t>(out_.nsand + 1), 0.0);
        out_.chan_wash.assign(out_.node_slots * static_cast<std::size_t>(out_.nfine + 1), 0.0);
        for (int i = 1; i <= v_.channel.num_links; ++i) expected += static_cast<std::size_t>(v_.channel.nx[i]);
        break;
      }
      case 3:
        // The lakes section stands last in the switch, but its place in the file is set by the
        // order list.
        if (!channel_to_hold(con, v_.channel) || out_.lake_count < 1) return skip(lines);
        seen.assign(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(out_.lake_count + 1), 0);
        for (std::vector<double>* a : {&out_.lake_mass, &out_.lake_conc}) a->assign(seen.size(), 0.0);
        for (int c = 1; c <= n; ++c) expected += contaminant(con, c) ? static_cast<std::size_t>(out_.lake_count) : 0;
        break;
    }
    // An equal count, together with mark() refusing a repeated place, ensures that every place is
    // given exactly once: as many lines as places, and no two alike. No separate search for gaps
    // is needed.
    if (static_cast<std::size_t>(lines) != expected)
      return refuse(format_text("the section gives %d lines; this run holds %zu places for it", lines, expected));
    for (int r = 0; r < lines; ++r) {
      if (!next()) return refuse("the file ends inside a section: it was cut short");
      if (!place(s, seen)) return false;
    }
    // Listed in section order, so the section number picks the flag; a new section has to be added
    // here and in the order list alike.
    bool* const read[] = {&out_.overland, &out_.soil,   &out_.channel,      &out_.lakes,
                          &out_.sediment, &out_.sorbed, &out_.chan_sediment};
    *read[s] = true;
    return true;
  }

  // The lines are counted but not examined, so bad values in a store this run does not use go
  // unnoticed.
  bool skip(int lines) {
    for (int r = 0; r < lines; ++r)
      if (!next()) return refuse("the file ends inside a section: it was cut short");
    return true;
  }

  // One line of section s; false after a refusal.
  bool place(std::size_t s, std::vector<char>& seen) {
    // These two kinds of line begin with a class or a link, not a constituent, and must leave
    // before the constituent number is read.
    if (s == 4) return sediment_place(seen);
    if (s == 6) return chan_sediment_place(seen);
    const constituents_record& con = v_.constituents;
    const int n = constituent_count(con);
    int c = 0;
    // Nutrient species are accepted only where the section's line count showed that they were
    // written.
    const bool species = (s == 0 && out_.overland_nutrients) || (s == 2 && out_.channel_nutrients);
    if (!whole(0, c, 1, n) || !(contaminant(con, c) || (species && nutrient_species(con, c))))
      return refuse(format_text("the line begins with a %s number (1 to %d)",
                                species ? "contaminant's or nutrient species'" : "contaminant's", n));
    double m = 0.0, conc = 0.0, land = 0.0;
    std::size_t key = 0;
    switch (s) {
      case 5: {
        int j = 0;
        if (words_.size() != 3 || !whole(1, j, 1, out_.cells) || !real(2, m))
          return refuse(format_text("a sorbed line holds the contaminant, the cell (1 to %d) and the mass sorbed to "
                                    "its suspended sediment (g), 0 or more",
                                    out_.cells));
        key = out_.cell_at(c, j);
        out_.sorbed_mass[key] = m;
        break;
      }
      case 0: {
        int j = 0;
        if (words_.size() != 5 || !whole(1, j, 1, out_.cells) || !real(2, m) || !real(3, conc) || !real(4, land))
          return refuse(format_text("an overland line holds the contaminant, the cell (1 to %d), its dissolved mass "
                                    "(g), concentration (g/m3) and land mass (g), each 0 or more",
                                    out_.cells));
        // Checked only if this run reads the overland depths; otherwise there is no water to
        // compare with, and load_constituent_state drops the store anyway.
        if (v_.project.read_ov_hotstart_on &&
            !dissolved_fits(2, m, conc, cell_water(j), format_text("cell %d", j).c_str(), false))
          return false;
        key = out_.cell_at(c, j);
        out_.ov_mass[key] = m;
        out_.ov_conc[key] = conc;
        out_.land_mass[key] = land;
        break;
      }
      case 1: {
        int j = 0, k = 0;
        // The cell and the layer are bounded here, so the index computed from them stays within
        // the arrays.
        if (words_.size() != 5 || !whole(1, j, 1, out_.cells) || !whole(2, k, 1, out_.layers) || !real(3, m) ||
            !real(4, conc))
          return refuse(format_text("a soil line holds the contaminant, the cell (1 to %d), the layer (1 to %d), "
                                    "its mass (g) and concentration, each 0 or more",
                                    out_.cells, out_.layers));
        // Unlike the dissolved limits, this one holds whether or not the soil moisture hot start
        // is read, as it needs no volume.
        if (conc > most_soil_conc_mg_kg)
          return beyond(4, "concentration", format_text("0 to %g mg/kg, the soil's own mass", most_soil_conc_mg_kg));
        key = out_.layer_at(c, j, k);
        out_.soil_mass[key] = m;
        out_.soil_conc[key] = conc;
        break;
      }
      case 2: {
        int link = 0, node = 0;
        const channel_record& ch = v_.channel;
        // The order of the tests matters: the link's range is settled before its type and node
        // count are looked up.
        if (words_.size() != 5 || !whole(1, link, 1, ch.num_links) || !chan_contam_link(ch.ltype[link]) ||
            !whole(2, node, 1, ch.nx[link]) || !real(3, m) || !real(4, conc))
          return refuse(format_text("a channel line holds the contaminant, a routed link (1 to %d), its node, the "
                                    "node's mass (g) and concentration (g/m3), each 0 or more",
                                    ch.num_links));
        // Here the mass must also agree with the concentration, which ties the file to the channel
        // hot start it came with.
        if (v_.channel.read_chan_hotstart &&
            !dissolved_fits(3, m, conc, node_water(link, node),
                            format_text("node %d of link %d", node, link).c_str(), true))
          return false;
        key = out_.node_at(c, flat(ch, link, node));
        out_.node_mass[key] = m;
        out_.node_conc[key] = conc;
        break;
      }
      // Only lakes lines reach this branch, since sediment and channel sediment lines left at the
      // top of the method.
      default: {
        int L = 0;
        if (words_.size() != 4 || !whole(1, L, 1, out_.lake_count) || !real(2, m) || !real(3, conc))
          return refuse(format_text("a lakes line holds the contaminant, the lake (1 to %d), its mass (g) and "
                                    "concentration (g/m3), each 0 or more",
                                    out_.lake_count));
        if (v_.channel.read_chan_hotstart &&
            !dissolved_fits(2, m, conc, lake_water(L), format_text("lake %d", L).c_str(), true))
          return false;
        key = out_.lake_at(c, L);
        out_.lake_mass[key] = m;
        out_.lake_conc[key] = conc;
        break;
      }
    }
    // The values are stored before the place is marked. A repeated place has then overwritten the
    // first, but the refusal discards the whole result.
    return mark(seen, key);
  }

  // A key beyond the marks is refused as well, with the same message.
  bool mark(std::vector<char>& seen, std::size_t key) {
    if (key >= seen.size() || seen[key]) return refuse("the place of this line is given again");
    seen[key] = 1;
    return true;
  }

  bool chan_sediment_place(std::vector<char>& seen) {
    const channel_record& ch = v_.channel;
    const std::size_t S = static_cast<std::size_t>(out_.nsand), F = static_cast<std::size_t>(out_.nfine);
    int link = 0, node = 0;
    // The word count is tested first, then the link, and only then the node against that link's
    // count, so nothing is indexed with an unchecked number.
    bool ok = words_.size() == 2 + S + F && whole(0, link, 1, ch.num_links) && whole(1, node, 1, ch.nx[link]);
    std::vector<double> values(S + F, 0.0);
    for (std::size_t w = 0; ok && w < S + F; ++w) ok = real(2 + w, values[w]);
    if (!ok)
      return refuse(format_text("a channel_sediment line holds a link (1 to %d), its node, then the sand of each of "
                                "the %zu sand classes and the wash load of each of the %zu fine classes (m3), each 0 "
                                "or more",
                                ch.num_links, S, F));
    const std::size_t e = flat(ch, link, node);
    // With two sand classes and one fine class, sand class 1 of node index 23 goes to 23 * 3 + 1 =
    // 70, and the third value on the line becomes wash class 1.
    for (std::size_t s = 1; s <= S; ++s) out_.chan_sand[e * (S + 1) + s] = values[s - 1];
    for (std::size_t m = 1; m <= F; ++m) out_.chan_wash[e * (F + 1) + m] = values[S + m - 1];
    return mark(seen, e);
  }

  bool sediment_place(std::vector<char>& seen) {
    int k = 0, j = 0;
    double suspended = 0.0, deposited = 0.0;
    if (words_.size() != 4 || !whole(0, k, 1, out_.sed_classes) || !whole(1, j, 1, out_.cells) ||
        !real(2, suspended) || !real(3, deposited))
      return refuse(format_text("a sediment line holds the class (1 to %d), the cell (1 to %d), its suspended and "
                                "its deposited volume (m3), each 0 or more",
                                out_.sed_classes, out_.cells));
    // The suspension of a cell, all its classes together, lies within its water.
    if (suspended_.size() <= static_cast<std::size_t>(out_.cells))
      suspended_.assign(static_cast<std::size_t>(out_.cells) + 1, 0.0);
    // The running total is kept per cell across lines, since each line brings one class only.
    double& held = suspended_[static_cast<std::size_t>(j)];
    held += suspended;
    // With 10 m3 of water, classes of 6 and 5 m3 pass the first line and fail on the second, where
    // the total reaches 11.
    if (v_.project.read_ov_hotstart_on && held > cell_water(j))
      return beyond(2, "suspended volume",
                    format_text("cell %d holds %.6g m3 of water, and its classes' suspension reaches %.6g m3 with "
                                "this line",
                                j, cell_water(j), held));
    // The class takes the place of the constituent number in this index.
    const std::size_t key = out_.cell_at(k, j);
    out_.sed_suspended[key] = suspended;
    out_.sed_deposited[key] = deposited;
    return mark(seen, key);
  }
};

}  // namespace

// Gives a single place even when several hot starts are written: overland first, then channel,
// then soil moisture. A card with an empty name is passed over, and an empty result means there is
// nowhere to write.
constituent_state_place constituent_state_written(const project_cards& p) {
  if (p.write_ov_hotstart_on && !p.write_ov_hotstart.empty())
    return {p.write_ov_hotstart + suffix, "WRITE_OV_HOTSTART", &project_cards::write_ov_hotstart};
  if (p.write_chan_hotstart_on && !chan_pair_base(p.write_chan_hotstart).empty())
    return {chan_pair_base(p.write_chan_hotstart) + suffix, "WRITE_CHAN_HOTSTART", &project_cards::write_chan_hotstart};
  if (p.write_sm_hotstart_on && !p.write_sm_hotstart.empty())
    return {p.write_sm_hotstart + suffix, "WRITE_SM_HOTSTART", &project_cards::write_sm_hotstart};
  return {};
}

// Uses the same order of preference as writing, so a run that reads the same kinds of hot start as
// the earlier run wrote looks for the same name.
constituent_state_place constituent_state_read(const project_cards& p) {
  if (p.read_ov_hotstart_on && !p.read_ov_hotstart.empty())
    return {p.read_ov_hotstart + suffix, "READ_OV_HOTSTART", &project_cards::read_ov_hotstart};
  if (p.read_chan_hotstart_on && !chan_pair_base(p.read_chan_hotstart).empty()) {
    // Every name of the pair finds the state its run wrote; a state an
    // older run wrote beside the name it was given ("<name>.dht.constituents")
    // is found too.
    const std::string base = chan_pair_base(p.read_chan_hotstart);
    // The name without an extension wins if it exists, then ".dht", then ".qht": once a name
    // exists, the loop changes nothing more. If none exists, the plain name is returned for the
    // caller to test.
    std::string name = base + suffix;
    // With an error code, a failed look-up counts as not found instead of throwing.
    std::error_code ec;
    for (const char* older : {".dht", ".qht"})
      if (!std::filesystem::exists(name, ec) && std::filesystem::exists(base + older + suffix, ec))
        name = base + older + suffix;
    return {name, "READ_CHAN_HOTSTART", &project_cards::read_chan_hotstart};
  }
  if (p.read_sm_hotstart_on && !p.read_sm_hotstart.empty())
    return {p.read_sm_hotstart + suffix, "READ_SM_HOTSTART", &project_cards::read_sm_hotstart};
  return {};
}

// Gives the stored total less the dissolved mass, and 0 for lake cells and for cells beyond either
// row.
double ov_sorbed_mass(const constituents_record& con, const channel_record& ch, int c, int j) {
  const auto k = static_cast<std::size_t>(j);
  if (ch.chan_lakes_on && ch.lake_mask && k < ch.lake_mask.size() && ch.lake_mask[k] > 0) return 0.0;
  if (con.ov_sed_contam_mass.row_length(c) <= j || con.ov_mass.row_length(c) <= j) return 0.0;
  const double total = con.ov_sed_contam_mass.row(c)[j], dissolved = con.ov_mass.row(c)[j];
  // The two agree to their rounding where nothing is sorbed.
  const double sorbed = total - dissolved;
  // For a total of 1000 g, differences up to 1e-9 g count as rounding and give 0. A negative
  // difference gives 0 too, so the file gets no negative mass, which the reader would refuse.
  return sorbed > 1e-12 * std::max(std::fabs(total), std::fabs(dissolved)) ? sorbed : 0.0;
}

// Works from the project cards alone, so it can be asked before the constituent record is filled.
bool may_carry_constituents(const project_cards& p) {
  return p.ov_con_trans != 0 || p.chan_con_trans != 0 || p.nutrients != 0 || carries_overland_sediment(p);
}

bool carries_overland_sediment(const project_cards& p) {
  return p.soil_erosion != 0 && p.soil_erosion_value < 10;
}

// Sediment by itself is enough, so a run without constituents can have a state file too.
bool holds_carried_constituents(const constituents_record& con, const project_cards& p) {
  return carries_overland_sediment(p) || holds_carried_contaminants(con, p) || holds_carried_nutrients(con);
}

// Needs a transport switch and at least one constituent of type 1; nutrients alone give false.
bool holds_carried_contaminants(const constituents_record& con, const project_cards& p) {
  if (p.ov_con_trans == 0 && p.chan_con_trans == 0) return false;
  for (int c = 1; c <= constituent_count(con); ++c)
    if (contaminant(con, c)) return true;
  return false;
}

// Looks at the record's own overland switch, so nutrients without overland transport are not
// carried, not even in the channels.
bool holds_carried_nutrients(const constituents_record& con) {
  return con.ov_con_trans != 0 && con.num_vok_constituents > 0;
}

// Returns false if the file does not open or if a write, the flush or the close fails; no message
// is printed here, so the caller must look at the result.
bool write_constituent_state(const std::string& name, const constituent_state_source& from, double ended_at) {
  const constituents_record& con = from.con;
  const channel_record& ch = from.ch;
  const project_cards& p = from.p;
  const int cells = from.cells;
  file_handle out;
  if (!open_file_handle(out, name, "w")) return false;
  writer w{out.stream, con, ch, cells};
  std::string types;
  for (int c = 1; c <= constituent_count(con); ++c) types += format_text(" %d", con.constituent_type[c]);
  const bool contaminants = holds_carried_contaminants(con, p);
  const bool soil = contaminants && p.soil_con_trans != 0 && con.num_soil_layers >= 1;
  w.line(std::string(first_line) + "\n");
  w.line(moment_line(ended_at));
  w.line(format_text("constituents %d", constituent_count(con)) + types + "\n");
  // Layers are given as 0 when no soil section follows, which the reader accepts.
  w.line(format_text("cells %d layers %d\n", cells, soil ? con.num_soil_layers : 0));
  // From here the calls must keep the reader's section order. A section this run does not hold is
  // left out entirely, not written with a count of 0.
  if ((contaminants || holds_carried_nutrients(con)) && con.ov_con_trans) write_overland(w);
  if (soil) write_soil(w);
  if ((contaminants || holds_carried_nutrients(con)) && channel_held(con, ch)) write_channel(w);
  if (contaminants && lakes_held(con, ch)) write_lakes(w);
  const int classes = sediment_classes(from.sed, p, cells);
  if (classes >= 1) write_sediment(w, from.sed, classes, from.surface_flowing);
  if (contaminants && sorbed_held(con, p, classes, cells)) write_sorbed(w);
  // Channel sediment is written only along with overland sediment classes.
  if (classes >= 1 && chan_sediment_held(from.sed, ch)) write_chan_sediment(w, from.sed);
  w.line("end\n");
  // Flushing brings out errors that buffered writes have not yet shown, such as a full disk.
  bool ok = w.ok && std::fflush(out.stream) == 0;
  // The close stands left of the "&&", so the file is closed even after a failed write.
  ok = close_file_handle(out) && ok;
  return ok;
}

void load_constituent_state(const constituents_view& v) {
  // Cleared first, so that each early return below leaves nothing carried over.
  v.constituents.carried = carried_constituents{};
  if (!holds_carried_constituents(v.constituents, v.project)) return;
  const constituent_state_place place = constituent_state_read(v.project);
  std::error_code ec;
  // A missing file is no error: the hot starts are then read without a constituent state.
  if (place.name.empty() || !std::filesystem::exists(place.name, ec)) return;
  carried_constituents in;
  // The reader has already reported the refusal and set the stop flag; the partly filled result is
  // dropped here.
  if (!state_reader(v, place.name, in).read()) return;
  in.file = place.name;
  // A store goes on with the water that holds it.
  in.overland = in.overland && v.project.read_ov_hotstart_on;
  // A lowered flag leaves the arrays filled, so later users must go by the flag and not by whether
  // an array is empty.
  in.soil = in.soil && v.project.read_sm_hotstart_on;
  in.channel = in.channel && v.channel.read_chan_hotstart;
  in.lakes = in.lakes && v.channel.read_chan_hotstart;
  in.sediment = in.sediment && v.project.read_ov_hotstart_on;
  // This has to follow the line above, because the sorbed mass goes on only if its sediment does.
  in.sorbed = in.sorbed && in.sediment;
  in.chan_sediment = in.chan_sediment && v.channel.read_chan_hotstart;
  v.constituents.carried = std::move(in);
}

// Names the stores whose water comes from a hot start while their own content does not. Each test
// pairs a hot start read and a process switched on with the lack of a carried state.
std::vector<std::string> constituent_stores_started_afresh(const constituent_restart_switches& s) {
  std::vector<std::string> stores;
  if (s.reads_surface && s.erosion && !s.carried_sediment)
    stores.emplace_back("the sediment of every class on the surface");
  if (s.reads_channel && s.channel_sediment && !s.carried_chan_sediment)
    stores.emplace_back("the sediment in the channels (sand and wash load of every class)");
  if (s.reads_surface && s.contaminants && !s.carried_overland)
    stores.emplace_back("the contaminant on the land and dissolved in the overland water");
  if (s.sediment_contam && s.contaminants && s.reads_surface && s.erosion && !s.carried_sorbed)
    stores.emplace_back("the contaminant sorbed to the sediment on the surface");
  // There is no carried switch to test, since no section of the state file keeps this store; the
  // same goes for the nutrient species in the lakes and the soil's nutrient pools.
  if (s.sediment_contam && s.contaminants && s.reads_channel && s.channel_sediment)
    stores.emplace_back("the contaminant sorbed to the sediment in the channels");
  if (s.reads_soil && s.soil_transport && s.contaminants && !s.carried_soil)
    stores.emplace_back("the contaminant in the soil column");
  if (s.reads_channel && s.channel_transport && s.contaminants && !s.carried_channel)
    stores.emplace_back("the contaminant dissolved in the channels and lakes");
  if (s.reads_surface && s.nutrients && !s.carried_nutrients)
    stores.emplace_back("the nutrient species in the overland water");
  if (s.reads_channel && s.nutrients && !s.carried_channel_nutrients)
    stores.emplace_back("the nutrient species in the channels");
  if (s.reads_channel && s.nutrients && s.lakes) stores.emplace_back("the nutrient species in the lakes");
  if (s.reads_soil && s.nutrients && s.soil_transport) stores.emplace_back("the nutrient pools of the soil");
  return stores;
}

// Three stores give "a, b and c", two give "a and b", one stands alone and an empty list gives
// empty text.
std::string joined_store_list(const std::vector<std::string>& stores) {
  std::string text;
  for (std::size_t i = 0; i < stores.size(); ++i) {
    if (i > 0) text += i + 1 == stores.size() ? " and " : ", ";
    text += stores[i];
  }
  return text;
}
