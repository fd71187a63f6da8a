// The stream mapping table file: line kinds, the checklist, the per-node
// assignment through a stream index map and the errors of the stream maps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/stream_tables.h"
#include "base/alloc.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/input_view_of.h"
#include "run/model_state.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// The id fills 6 columns and the description 80, so the values of a row start 86 characters into
// the line.
std::string row(int id, const std::string& values) { return format_text("%-6d%-80s%s\n", id, "row text", values.c_str()); }

const std::string column_header = "ID    DESCRIPTION                          VALUES\n";

// error_record, summary_log and the file naming state live outside the fixture and would carry
// over from one test to the next. SetUp puts them back first, then builds a small network by hand,
// without a channel input file.
class StreamTables : public ::testing::Test {
 protected:
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();

  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
    // Three links of 5, 2 and 5 nodes in a network of at most 6 nodes.
    ms->num_links = 3;
    // Link and node numbers start at 1, and each link gets max_link_nodes + 1 slots in a flat
    // output, so link l, node j sits at 7 * l + j. Link 3, node 5 is at 26.
    ms->max_link_nodes = 6;
    alloc_1d_int(ms->nx, 3, "nx");
    ms->nx[1] = 5;
    ms->nx[2] = 2;
    ms->nx[3] = 5;
  }
  void TearDown() override { error_record.clear(); }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  // A stream mapping table file with a VOK_P table (ids 1 and 2) on map "links".
  std::string vok_p_file(const std::string& map_text) {
    // The map must lie under the path that the ST_INDEX_MAP line gives. The last word of that
    // line, links, is the name by which the VOK_P line picks the map, so the two must agree.
    write_file(dir / "links.smap", map_text);
    const std::string text = "TORVA_STREAM_INDEX_MAP_TABLES\n"
                             "ST_INDEX_MAP " + path("links.smap") + " links\n"
                             "VOK_P links\n"
                             "NUM_IDS 2\n" +
                             column_header + row(1, "0.1 0.2 0.3") + row(2, "1.5 2.5 3.5");
    write_file(dir / "stream.tbl", text);
    return path("stream.tbl");
  }

  // Reads VOK_P into three outputs preset to -1; returns whether it was read, and the console text.
  bool read_vok_p(const std::string& file, std::vector<double> (&out)[3], std::string& console) {
    // The size comes from the network as it stands at the call, after any change a test made to
    // ms. No table row holds -1, so a cell still at -1 was not written.
    const std::size_t size = stream_network_of(*ms).output_size();
    for (auto& o : out) o.assign(size, -1.0);
    stdout_capture cap;
    // The rows of this table carry three values, one for each of the first three outputs; the
    // fourth slot stays empty.
    const bool result = read_stream_mapping_table(file, stream_kind_vok_p, {out[0], out[1], out[2], {}}, stream_network_of(*ms));
    console = cap.finish();
    return result;
  }
};

TEST(StreamTableKind, FirstMatchingKeywordByItsComparedCharacters) {
  // A leading part of the keyword, in capitals, decides the kind: VOK_OT and DISPE are enough and
  // the longer forms match too, while ROUGHNES is one letter short and vok_n fails on its case.
  struct kind_case {
    const char* line;
    int kind;
  } cases[] = {
      {"ROUGHNESS map", stream_kind_roughness}, {"VOK_N m", stream_kind_vok_n},
      {"VOK_P m", stream_kind_vok_p},           {"VOK_OT m", stream_kind_vok_oth},
      {"VOK_OTH m", stream_kind_vok_oth},       {"VOK_C m", stream_kind_vok_c},
      {"DISPE", stream_kind_dispersion},        {"DISPERSION m", stream_kind_dispersion},
      {"NUM_IDS 3", stream_kind_num_ids},       {"ST_INDEX_ a b", stream_kind_index_map},
      {"ST_INDEX_MAP a b", stream_kind_index_map}, {"vok_n m", stream_kind_none},
      {"ROUGHNES", stream_kind_none},           {"", stream_kind_none},
  };
  for (const kind_case& c : cases) EXPECT_EQ(stream_table_kind(c.line), c.kind) << c.line;
  EXPECT_EQ(stream_table_name(stream_kind_vok_p), "VOK_P (Stream)");
  EXPECT_EQ(stream_values_per_row(stream_kind_vok_n), 4);
  EXPECT_EQ(stream_values_per_row(stream_kind_vok_c), 2);
  EXPECT_EQ(stream_values_per_row(stream_kind_num_ids), 0);
}

TEST_F(StreamTables, ChecklistListsOnlyTablesWithAnOpeningMap) {
  write_file(dir / "n.smap", "STREAM_MAP\nLINKS 3\n1 1 1\n");
  // nmap names a file that exists, pmap one that does not, and undeclared has no ST_INDEX_MAP line
  // at all. The four tables are otherwise filled in alike, so the map alone decides between Y and
  // N for them.
  write_file(dir / "stream.tbl", "TORVA_STREAM_INDEX_MAP_TABLES\n"
                                 "ST_INDEX_MAP " + path("n.smap") + " nmap\n"
                                 "ST_INDEX_MAP " + path("missing.smap") + " pmap\n"
                                 "VOK_N nmap\nNUM_IDS 1\n" + column_header + row(1, "1 2 3 4") +
                                 "VOK_P pmap\nNUM_IDS 1\n" + column_header + row(1, "1 2 3") +
                                 "DISPE nmap\nNUM_IDS 1\n" + column_header + row(1, "7") +
                                 "ROUGHNESS undeclared\nNUM_IDS 1\n" + column_header + row(1, "0.03"));
  std::array<int, 7> presence{};
  presence.fill(9);
  stdout_capture cap;
  check_stream_mapping_tables(path("stream.tbl"), presence);
  const std::string text = cap.finish();
  // The lines in printing order (the file naming step may add its own line
  // for the map that does not open).
  const char* lines[] = {"\nChecking stream mapping table file...\n",
                         "  Roughness..........................N\n",
                         "  VOK Nitrogen.......................Y\n",
                         "  VOK Phosphorus.....................N\n",
                         "  VOK Carbon.........................N\n",
                         "  VOK Other..........................N\n",
                         "  Dispersion.........................Y\n"};
  std::size_t at = 0;
  for (const char* line : lines) {
    // Each search starts where the previous match ended, so the lines must come in this order,
    // while other text may stand between them.
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found + std::string(line).size();
  }
  EXPECT_EQ(presence[stream_presence_roughness], 0);
  EXPECT_EQ(presence[stream_presence_vok_n], 1);
  EXPECT_EQ(presence[stream_presence_vok_p], 0);  // its map does not open
  EXPECT_EQ(presence[stream_presence_vok_oth], 0);
  EXPECT_EQ(presence[stream_presence_vok_c], 0);
  EXPECT_EQ(presence[stream_presence_dispersion], 1);
  EXPECT_EQ(presence[0], 9);
  // A map that does not open merely turns off the flag of its table here.
  // read_stream_mapping_table treats the same fault as an error and sets stop.
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(StreamTables, ChecklistOfAMissingFileReportsCode64AndSetsNoFlag) {
  std::array<int, 7> presence{};
  presence.fill(7);
  stdout_capture cap;
  check_stream_mapping_tables(path("nowhere.tbl"), presence);
  const std::string text = cap.finish();
  EXPECT_NE(text.find("Unable to open Mapping Table file: " + path("nowhere.tbl")), std::string::npos) << text;
  // The file has to open before the heading is printed, so a failed open leaves no checklist and
  // no changed flag, but does set stop.
  EXPECT_EQ(text.find("Checking stream"), std::string::npos);
  EXPECT_EQ(presence[1], 7);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(StreamTables, EveryNodeOfALinkTakesItsLinksValues) {
  // Ids spread over several lines; link 3 (5 nodes) carries id 2.
  const std::string file = vok_p_file("STREAM_MAP links\nLINKS 3\n1\n  1\t2\n");
  std::vector<double> out[3];
  std::string console;
  ASSERT_TRUE(read_vok_p(file, out, console)) << console;
  const std::size_t row = 7;  // largest node count + 1
  // The first index is the output, the second the id less one: link 3 has id 2, so its nodes take
  // values[2][1], 3.5, in the third output.
  const double values[3][2] = {{0.1, 1.5}, {0.2, 2.5}, {0.3, 3.5}};
  for (int c = 0; c < 3; ++c) {
    for (std::size_t j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(out[c][1 * row + j], values[c][0]) << c << " " << j;
    for (std::size_t j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(out[c][2 * row + j], values[c][0]);
    for (std::size_t j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(out[c][3 * row + j], values[c][1]);
    // Nodes beyond a link's own count, node 0 and link 0 are not touched.
    EXPECT_DOUBLE_EQ(out[c][1 * row + 6], -1.0);
    EXPECT_DOUBLE_EQ(out[c][2 * row + 3], -1.0);
    EXPECT_DOUBLE_EQ(out[c][3 * row + 6], -1.0);
    EXPECT_DOUBLE_EQ(out[c][3 * row + 0], -1.0);
    EXPECT_DOUBLE_EQ(out[c][4], -1.0);
  }
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(StreamTables, ContinuousMapWritesOneRealPerLink) {
  // The first two values share the line with the link count. No mapping table is involved: the
  // reals themselves go to the nodes of their links.
  write_file(dir / "q.smap", "STREAM_MAP\nLINKS 3 0.5 2.25\n-1e-3\n");
  std::vector<double> out(stream_network_of(*ms).output_size(), 0.0);
  ASSERT_TRUE(read_stream_value_map(path("q.smap"), stream_network_of(*ms), out));
  EXPECT_DOUBLE_EQ(out[7 + 5], 0.5);
  EXPECT_DOUBLE_EQ(out[14 + 2], 2.25);
  EXPECT_DOUBLE_EQ(out[21 + 1], -1e-3);
  EXPECT_DOUBLE_EQ(out[14 + 3], 0.0);
}

TEST_F(StreamTables, StreamMapFailuresGiveTheirCodes) {
  struct map_case {
    const char* what;
    const char* map;  // nullptr: the map file is missing
    const char* message;
    const char* detail;
  } cases[] = {
      {"missing file", nullptr, "Unable to open stream map file ", ""},
      {"wrong header", "STREAM MAP\nLINKS 3\n1 1 2\n", "Stream map file does not use correct header (file: ", ""},
      {"more links", "STREAM_MAP\nLINKS 4\n1 1 2 2\n",
       "NLINKS or MAXNODES card in stream map file does not match channel input file (file: ",
       "The stream map gives 4 links; the channel network has 3."},
      {"no link count", "STREAM_MAP\nLINKS\n1 1 2\n", "NLINKS or MAXNODES card in stream map file", ""},
      {"one value short", "STREAM_MAP\nLINKS 3\n1 2\n",
       "Error reading data from stream map file. Check to make sure that the correct number of \ndata points exist "
       "for each link. (file: ",
       "No value could be read for link 3 of 3."},
      {"not an integer", "STREAM_MAP\nLINKS 3\n1 1.5 2\n", "Error reading data from stream map file.",
       "The value of link 2 of 3, \"1.5\", is not a whole number."},
      {"a letter after an id", "STREAM_MAP\nLINKS 3\n1 1 2x\n", "Error reading data from stream map file.",
       "The value of link 3 of 3, \"2x\", is not a whole number."},
      {"link count not whole", "STREAM_MAP\nLINKS 3.0\n1 1 2\n", "NLINKS or MAXNODES card in stream map file",
       "The link count of the stream map, \"3.0\", is not a whole number."},
      {"id above the table", "STREAM_MAP\nLINKS 3\n1 3 2\n", "Error reading data from stream map file.",
       "Link 2 holds id 3; the ids of the table run from 1 to 2."},
      {"id 0", "STREAM_MAP\nLINKS 3\n1 2 0\n", "Error reading data from stream map file.",
       "Link 3 holds id 0; the ids of the table run from 1 to 2."},
      {"negative id", "STREAM_MAP\nLINKS 3\n-1 2 2\n", "Error reading data from stream map file.",
       "Link 1 holds id -1"},
  };
  for (const map_case& c : cases) {
    // stop stays set until it is cleared; left over from the previous case, it would let the check
    // of stop below pass by itself.
    error_record.clear();
    const std::string file = vok_p_file(c.map != nullptr ? c.map : "");
    if (c.map == nullptr) std::filesystem::remove(dir / "links.smap");
    std::vector<double> out[3];
    std::string console;
    EXPECT_FALSE(read_vok_p(file, out, console)) << c.what;
    // For the missing file the path must follow the message directly; for the other cases the next
    // check accepts it anywhere in the console text.
    EXPECT_NE(console.find(std::string(c.message) + (c.map == nullptr ? path("links.smap") : "")),
              std::string::npos)
        << c.what << "\n" << console;
    EXPECT_NE(console.find(path("links.smap")), std::string::npos) << c.what;
    EXPECT_NE(console.find(c.detail), std::string::npos) << c.what << "\n" << console;
    EXPECT_EQ(error_record.stop, 1) << c.what;
    // The ids have to be checked before the first write: with "id above the table", link 1 holds
    // the valid id 1, yet its nodes must still be -1.
    for (auto& o : out)
      for (double v : o) ASSERT_EQ(v, -1.0) << c.what;  // nothing written on failure
  }
}

TEST_F(StreamTables, MissingTableReportsCode66WithTheStreamName) {
  const std::string file = vok_p_file("STREAM_MAP\nLINKS 3\n1 1 2\n");
  std::vector<double> out(stream_network_of(*ms).output_size(), 0.0);
  stdout_capture cap;
  // The file holds a VOK_P table alone. VOK_C has two values per row, hence two outputs, and one
  // vector can stand for both because the call has to fail.
  EXPECT_FALSE(read_stream_mapping_table(file, stream_kind_vok_c, {out, out, {}, {}}, stream_network_of(*ms)));
  const std::string text = cap.finish();
  EXPECT_NE(text.find("no entries found in table VOK_C (Stream) (NUM_IDS is 0)"), std::string::npos) << text;
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(StreamTables, NetworkThatCannotTakeTheValuesIsRefused) {
  const std::string file = vok_p_file("STREAM_MAP\nLINKS 3\n1 1 2\n");
  std::vector<double> out[3];
  std::string console;
  ms->nx[2] = 7;  // more nodes than the network's largest count
  // A seventh node of link 2 would land at 14 + 7 = 21, which is already slot 0 of link 3, so the
  // count must be refused before values are assigned.
  EXPECT_FALSE(read_vok_p(file, out, console));
  EXPECT_NE(console.find("channel link 2 has 7 nodes"), std::string::npos) << console;

  error_record.clear();
  ms->nx[2] = 2;
  // Ten values do not even reach link 1, node 5, at index 12. The node count is back at 2, so the
  // output size is the fault left.
  std::vector<double> small(10, 0.0);
  stdout_capture cap;
  EXPECT_FALSE(read_stream_mapping_table(file, stream_kind_vok_p, {small, {}, {}, {}}, stream_network_of(*ms)));
  EXPECT_NE(cap.finish().find("holds 10 values"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

}  // namespace
