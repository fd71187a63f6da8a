// The project file reader: header check, clearing and defaults, cards in file
// order, comments and unknown cards, the cards that act at once, error exits.
#include <gtest/gtest.h>

#include <omp.h>

#include <filesystem>
#include <string>

#include "run/project_file.h"
#include "input/replace_values.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "test_support.h"
#include "input/run_carryover.h"
#include "run/cards.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

const std::string data_dir = std::string(TORVA_TEST_DATA) + "/project_file/";


struct cards_set {
  project_cards project;
  general_cards general;
  precip_cards precip;
  cards_set() { init_project_cards(project); }
};

class ProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    error_record.clear();
    threads_before_ = omp_get_max_threads();
    processors_before_ = run_record.processors;
    asked_before_ = run_record.threads_asked;
  }
  void TearDown() override {
    error_record.clear();
    global_quiet = false;
    free_replace_list();
    carryover().replace_active = false;
    carryover().replace_line_index = 0;
    free_time_series_list();
    reset_file_naming();
    omp_set_num_threads(threads_before_);
    run_record.processors = processors_before_;
    run_record.threads_asked = asked_before_;
  }

  // Writes the text as a project file and reads it; returns what was printed.
  std::string read(const std::string& text, cards_set& c) {
    const auto path = dir_ / "project.prj";
    write_file(path, text);
    stdout_capture out;
    read_project_file(path.string(), c.project, c.general, c.precip);
    return out.finish();
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  temp_dir dir_;
  int threads_before_ = 1;
  int processors_before_ = 1;
  bool asked_before_ = false;
};

TEST_F(ProjectFile, ReadsCardsInFileOrder) {
  cards_set c;
  c.general.latitude = 41.0;  // cleared by the reader before the cards
  c.project.stream_loss = 1;
  stdout_capture out;
  read_project_file(data_dir + "cards.prj", c.project, c.general, c.precip);
  const std::string printed = out.finish();

  EXPECT_EQ(error_record.stop, 0);
  EXPECT_EQ(c.general.project_not_opened, 0);
  EXPECT_EQ(c.general.rows, 10);
  EXPECT_EQ(c.general.cols, 12);
  EXPECT_DOUBLE_EQ(c.general.gridsize, 45.5);
  EXPECT_EQ(c.general.tot_time, 120);
  EXPECT_DOUBLE_EQ(c.general.timestep, 10.0);
  EXPECT_EQ(c.general.start_date, (std::array<int, 3>{2003, 6, 14}));
  EXPECT_EQ(c.general.start_time, (std::array<int, 2>{8, 30}));
  EXPECT_EQ(c.general.infil_method, 1);
  EXPECT_EQ(c.general.chan_method, 3);  // chan_explic after chan_preiss
  EXPECT_EQ(c.general.quiet, 1);
  EXPECT_DOUBLE_EQ(c.general.latitude, 0.0);
  EXPECT_EQ(c.project.stream_loss, 0);
  EXPECT_EQ(c.project.watershed_mask, "mask file.map");
  EXPECT_EQ(c.project.elevation, "elev.map");
  EXPECT_EQ(c.project.mapping_table, "map.cdf");
  EXPECT_EQ(c.project.mapping_table_on, 1);
  EXPECT_EQ(c.project.roughness_on, 1);
  EXPECT_EQ(c.project.non_ortho_channels, 1);
  EXPECT_EQ(c.project.overtype, 1);
  EXPECT_EQ(c.project.summary, "summary.out");
  EXPECT_DOUBLE_EQ(c.project.event_min_q, 0.0);
  EXPECT_DOUBLE_EQ(c.project.m_lake, 10.0);      // absent: the default
  EXPECT_EQ(c.project.soil_erosion, 1);
  EXPECT_EQ(c.project.soil_erosion_value, 5);  // the commented card below it is skipped
  EXPECT_EQ(c.precip.precip_source, 1);
  EXPECT_EQ(c.precip.precip_file, "storm.pre");
  EXPECT_EQ(c.precip.gauge_interpolation, 1);
  EXPECT_EQ(printed, "Warning: unknown card found in the project file, line 28: mystery_card (not read)\n");
  EXPECT_EQ(c.project.unknown_cards, std::vector<std::string>{"line 28: mystery_card"});
}

// A file that does not begin with the header stops the reading with its
// name and what it is instead: the first line as it stands (a byte that is
// no text shown as \xNN), or the file empty, binary or with old line ends.
TEST_F(ProjectFile, BadHeaderStopsWithTheFileAndTheReasonWithoutTouchingTheCards) {
  const struct {
    std::string text;
    std::string reason;
  } rows[] = {
      {"TORVAPROJECT \nrows 5\n", "its first line is \"TORVAPROJECT \", not the line TORVAPROJECT"},
      {"torvaproject\nrows 5\n", "its first line is \"torvaproject\", not the line TORVAPROJECT"},
      {"TORVAPROJECT \r\nrows 5\n", "its first line is \"TORVAPROJECT \", not the line TORVAPROJECT"},
      {" TORVAPROJECT\nrows 5\n", "its first line is \" TORVAPROJECT\", not the line TORVAPROJECT"},
      {"VELD2DPROJECTS\nrows 5\n", "its first line is \"VELD2DPROJECTS\", not the line TORVAPROJECT"},
      {"\nrows 5\n", "its first line is \"\", not the line TORVAPROJECT"},
      {"", "it is empty"},
      {std::string("TORVA\0PROJECT\nrows 5\n", 20),
       "it holds binary data, not text (byte 0x00 at character 6 of line 1)"},
      {"TORVAPROJECT\rROWS 5\r", "its lines end in a carriage return alone; save it with line feeds (or carriage "
                                  "return and line feed) as line ends"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reason);
    cards_set c;
    c.general.rows = 99;
    c.project.long_term = 1;
    error_record.clear();
    ::testing::internal::CaptureStderr();
    const std::string printed = read(row.text, c);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: " + path("project.prj") + " is not a TORVA project file: " + row.reason +
                  ".\nTORVA Terminating....\n");
    EXPECT_EQ(printed, "\n");  // code 4000 is reported at once
    EXPECT_EQ(error_record.stop, 1);
    EXPECT_EQ(error_record.code, 0);
    EXPECT_EQ(c.general.rows, 99);
    EXPECT_EQ(c.project.long_term, 1);
    EXPECT_EQ(c.general.project_not_opened, 0);
  }
}

TEST_F(ProjectFile, FolderNamedAsTheProjectFileIsRefusedAsAFolder) {
  std::filesystem::create_directory(dir_ / "folder.prj");
  cards_set c;
  ::testing::internal::CaptureStderr();
  stdout_capture out;
  read_project_file(path("folder.prj"), c.project, c.general, c.precip);
  out.finish();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: " + path("folder.prj") + " is not a TORVA project file: it is a folder, not a file.\n"
            "TORVA Terminating....\n");
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(ProjectFile, BothHeadersAccepted) {
  // A leading UTF-8 byte-order mark is taken as nothing.
  for (const std::string header : {"TORVAPROJECT", "VELD2DPROJECT", "\xEF\xBB\xBFTORVAPROJECT"}) {
    cards_set c;
    read(header + "\nrows 5", c);  // the last line has no newline
    EXPECT_EQ(c.general.rows, 5) << header;
    EXPECT_EQ(error_record.stop, 0);
  }
}

// A project saved with carriage-return line ends reads like its newline twin,
// the header included.
TEST_F(ProjectFile, CarriageReturnLineEndsAreAccepted) {
  for (const std::string header : {"TORVAPROJECT", "VELD2DPROJECT"}) {
    cards_set c;
    error_record.clear();
    const std::string printed =
        read(header + "\r\nrows 5\r\nsummary \"run one.txt\"\r\nelevation elev.map\r\nstart_time 8 30\r\n", c);
    EXPECT_EQ(printed, "") << header;
    EXPECT_EQ(error_record.stop, 0) << header;
    EXPECT_EQ(c.general.rows, 5) << header;
    EXPECT_EQ(c.project.summary, "run one.txt") << header;
    EXPECT_EQ(c.project.elevation, "elev.map") << header;  // no carriage return kept in the name
    EXPECT_EQ(c.general.start_time, (std::array<int, 2>{8, 30})) << header;
  }
}

TEST_F(ProjectFile, MissingFileSetsTheNotOpenedFlag) {
  cards_set c;
  c.general.rows = 7;
  const std::string missing = path("no_such.prj");
  ::testing::internal::CaptureStderr();
  stdout_capture out;
  read_project_file(missing, c.project, c.general, c.precip);
  EXPECT_EQ(out.finish(), "Error getting new filename from " + missing + "\n  looked for it in: " +
                             path("") + "\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error opening project file named: " + missing + "\n");
  EXPECT_EQ(c.general.project_not_opened, 1);
  EXPECT_EQ(c.general.rows, 7);
  EXPECT_EQ(error_record.code, 0);
}

TEST_F(ProjectFile, FailingCardEndsTheReading) {
  struct row {
    std::string card;
    int code;
    std::string text1;
  };
  const row rows[] = {
      {"ov_init_no2 1.0", 79, "OV_INIT_XXX"},
      {"out_hyd_cbod h.out", 79, "OUT_HYD_XXX"},
      {"calib_comp_data weekly", 103, ""},
      {"calib_obj_func RMSE # remark", 104, ""},
  };
  for (const row& r : rows) {
    cards_set c;
    error_record.clear();
    read("TORVAPROJECT\nrows 5\n" + r.card + "\ncols 6\nnutrients\n", c);
    EXPECT_EQ(error_record.code, r.code) << r.card;
    EXPECT_EQ(error_record.text1, r.text1) << r.card;
    EXPECT_EQ(c.general.rows, 5) << r.card;
    EXPECT_EQ(c.general.cols, 0) << r.card;  // the rest of the file is not read
    EXPECT_EQ(c.project.nutrients, 0) << r.card;
  }
}

TEST_F(ProjectFile, NutrientsCreatesTheContainerAtOnce) {
  cards_set c;
  read("TORVAPROJECT\nnutrients\naq_env aq.txt\nst_init_no2 2.5\nout_ov_do do.out\n", c);
  EXPECT_EQ(error_record.code, 0);
  EXPECT_EQ(c.project.nutrients, 1);
  ASSERT_NE(c.project.nutrient_container, nullptr);
  EXPECT_EQ(c.project.nutrient_container->aq_env, "aq.txt");
  EXPECT_EQ(c.project.nutrient_container->st_inputs[0].mode, 3);
  EXPECT_EQ(c.project.nutrient_container->ov_outputs[8].file_name, "do.out");

  // A second nutrients card is read once, with a warning: the container and
  // the cards read into it stay.
  read("TORVAPROJECT\nnutrients\naq_env aq.txt\nnutrients\n", c);
  ASSERT_NE(c.project.nutrient_container, nullptr);
  EXPECT_EQ(c.project.nutrient_container->aq_env, "aq.txt");
  ASSERT_EQ(c.project.repeated_cards.size(), 1u);
  EXPECT_NE(c.project.repeated_cards[0].find("line 4: card NUTRIENTS repeats line 2 with the same value; it is read "
                                             "once.\n"),
            std::string::npos);

  // Reading again clears the records, container included.
  read("TORVAPROJECT\nrows 1\n", c);
  EXPECT_EQ(c.project.nutrient_container, nullptr);
  EXPECT_EQ(c.project.nutrients, 0);
}

// A card given again: the same value (as words, or as the same number, a
// comment aside) is read once with a warning; another value of a card that
// is not a list keeps the first, is kept as a conflict naming both lines and
// values, and the reading goes on to the end; a list card reads each line.
TEST_F(ProjectFile, RepeatedCardsAreReadOnceOrKeptAsConflicts) {
  struct row {
    std::string cards;
    int tot_time;        // what the record holds after the reading
    std::size_t warnings;
    std::vector<std::string> conflicts;
  };
  const row rows[] = {
      {"tot_time 60\ntot_time 60\n", 60, 1, {}},
      {"tot_time 60\nTOT_TIME 60 # one hour\n", 60, 1, {}},
      {"tot_time 60\ntot_time 30\n", 60, 0,
       {"card TOT_TIME is given twice with different values: line 2 TOT_TIME \"60\" and line 3 TOT_TIME \"30\"; "
        "remove one of the two lines.\n"}},
      // A third line is judged against the value kept.
      {"tot_time 60\ntot_time 30\ntot_time 60\n", 60, 1, {"line 3 TOT_TIME \"30\""}},
      {"tot_time 60\ntot_time 30\ntot_time 20\n", 60, 0, {"line 3 TOT_TIME \"30\"", "line 4 TOT_TIME \"20\""}},
      // Numbers that read alike are the same value; words are compared as written.
      {"tot_time 60\nmanning_n 0.05\nmanning_n 5e-2\n", 60, 1, {}},
      {"tot_time 60\nelevation elev.map\nelevation ELEV.MAP\n", 60, 0, {"ELEVATION \"ELEV.MAP\""}},
      // Two keywords of one card are one card.
      {"tot_time 60\nproject_folder .\nproject_path ..\n", 60, 0,
       {"card PROJECT_PATH is given twice with different values: line 3 PROJECT_FOLDER \".\" and line 4 PROJECT_PATH "
        "\"..\""}},
      // A card that reads nothing and a list of files are not refused.
      {"tot_time 60\nlake 1\nlake 2\n", 60, 0, {}},
      {"tot_time 60\nelev_series_file a.txt\nelev_series_file b.txt\nelev_series_file a.txt\n", 60, 1, {}},
      // A conflict does not stop the reading: the cards after it are read.
      {"tot_time 60\ntot_time 30\nrows 4\n", 60, 0, {"line 3 TOT_TIME \"30\""}},
  };
  for (const row& r : rows) {
    cards_set c;
    error_record.clear();
    read("TORVAPROJECT\n" + r.cards, c);
    SCOPED_TRACE(r.cards);
    EXPECT_EQ(error_record.code, 0);
    EXPECT_EQ(c.general.tot_time, r.tot_time);
    EXPECT_EQ(c.project.repeated_cards.size(), r.warnings);
    ASSERT_EQ(c.project.conflicting_cards.size(), r.conflicts.size());
    for (std::size_t k = 0; k < r.conflicts.size(); ++k)
      EXPECT_NE(c.project.conflicting_cards[k].find(r.conflicts[k]), std::string::npos) << c.project.conflicting_cards[k];
    if (r.cards.find("rows 4") != std::string::npos) {
      EXPECT_EQ(c.general.rows, 4);
    }
    if (r.cards.find("manning_n") != std::string::npos) {
      EXPECT_DOUBLE_EQ(c.project.manning_n, 0.05);
    }
  }
}

// At set-up the warnings are said and the conflicts refuse the run with the
// stop flag; a project without either says nothing and goes on.
TEST_F(ProjectFile, RepeatedCardsAreSaidAndConflictsRefuseTheRun) {
  cards_set c;
  read("TORVAPROJECT\ntot_time 60\n", c);
  {
    stdout_capture out;
    EXPECT_FALSE(report_repeated_cards(c.project));
    EXPECT_EQ(out.finish(), "");
  }
  EXPECT_EQ(error_record.stop, 0);

  read("TORVAPROJECT\ntot_time 60\ntot_time 60\ntot_time 30\n", c);
  stdout_capture out;
  EXPECT_TRUE(report_repeated_cards(c.project));
  const std::string file = path("project.prj");
  EXPECT_EQ(out.finish(),
            "Warning: project file " + file + ", line 3: card TOT_TIME repeats line 2 with the same value; it is read "
            "once.\n\nError: project file " + file + ": card TOT_TIME is given twice with different values: line 2 "
            "TOT_TIME \"60\" and line 4 TOT_TIME \"30\"; remove one of the two lines.\nTORVA terminating.\n");
  EXPECT_EQ(error_record.code, own_message_code);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(ProjectFile, ThreadCountSetAtOnce) {
  cards_set c;
  EXPECT_EQ(read("TORVAPROJECT\nnum_threads 3\n", c), "Setting the thread level to 3.\n");
  EXPECT_EQ(omp_get_max_threads(), 3);
  // A count below 1 or no number is refused where it is read (the binary's
  // case in e2e/threads_test.cpp); the team stays as it was.
  const std::string refused = read("TORVAPROJECT\nnum_threads 0\n", c);
  EXPECT_NE(refused.find("Error: the value \"0\" of card NUM_THREADS is not a whole number of threads, 1 or more.\n"),
            std::string::npos)
      << refused;
  EXPECT_EQ(omp_get_max_threads(), 3);
}

TEST_F(ProjectFile, SuperQuietSetsTheGlobalSwitch) {
  cards_set c;
  read("TORVAPROJECT\nsuper_quiet\n", c);
  EXPECT_EQ(c.project.super_quiet, 1);
  EXPECT_TRUE(global_quiet);
}

TEST_F(ProjectFile, FoldersSetAtOnce) {
  cards_set c;
  read("TORVAPROJECT\noutput_folder results\\run1\n", c);
  EXPECT_EQ(output_dir(), "results/run1/");
  EXPECT_EQ(c.project.output_folder, "results\\run1");

  const std::string folder = dir_.path().string();
  read("TORVAPROJECT\nproject_path " + folder + "\n", c);
  EXPECT_EQ(input_prefix(), folder + "/");
  EXPECT_EQ(c.project.project_folder, folder + "\\");

  // An empty card stores an empty folder and leaves the prefix.
  read("TORVAPROJECT\nproject_folder\n", c);
  EXPECT_EQ(c.project.project_folder, "");
  EXPECT_EQ(input_prefix(), folder + "/");
}

// A relative project folder is held as an absolute path; an output folder
// written inside it is held the same way, whichever card comes first, so the
// naming step still sees it as the project's sub-folder.
TEST_F(ProjectFile, OutputFolderInsideARelativeProjectFolder) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::create_directories("proj");  // a project folder that does not exist is refused
  for (const std::string cards : {"project_folder proj\noutput_folder proj\\results\n",
                                  "output_folder proj\\results\nproject_folder proj\n"}) {
    reset_file_naming();
    cards_set c;
    read("TORVAPROJECT\n" + cards, c);
    EXPECT_EQ(input_prefix(), cwd + "/proj/") << cards;
    EXPECT_EQ(output_dir(), cwd + "/proj/results/") << cards;
  }
  // Outside the project folder the output folder stays as written.
  reset_file_naming();
  cards_set c;
  read("TORVAPROJECT\nproject_folder proj\noutput_folder results\n", c);
  EXPECT_EQ(output_dir(), "results/");
  std::filesystem::current_path(saved);
}

TEST_F(ProjectFile, ReplacementAppliesToTheLinesThatFollow) {
  write_file(dir_ / "params.txt", "2\n[gs] \"%.1lf\"\n[nr] \"%d\"\n");
  write_file(dir_ / "values.txt", "30.0 4\n45.5 8\n");
  cards_set c;
  read("TORVAPROJECT\nreplace_line 2\nreplace_params " + path("params.txt") + "\nreplace_vals " +
           path("values.txt") + "\ngridsize [gs]\nrows [nr]\n",
       c);
  EXPECT_DOUBLE_EQ(c.general.gridsize, 45.5);
  EXPECT_EQ(c.general.rows, 8);
  EXPECT_EQ(carryover().replace_line_index, 1);
  EXPECT_TRUE(carryover().replace_active);
}

TEST_F(ProjectFile, TimeSeriesFilesLoadAtTheirCard) {
  write_file(dir_ / "ts.txt", "TORVA_TS\ninflow\nABSOLUTE\n2003 6 14 0 0 1.5\n2003 6 14 1 0 2.5\nEND_TS\n");
  cards_set c;
  const std::string printed = read("TORVAPROJECT\ntime_series_file " + path("ts.txt") + "\n", c);
  EXPECT_NE(find_time_series("inflow"), nullptr);
  EXPECT_EQ(c.project.time_series_file, path("ts.txt"));
  EXPECT_NE(printed.find("1 time series read from file"), std::string::npos) << printed;
}

// A card within two edits of a known card stops the reading at its line,
// naming the card as written and the card it resembles; the cards before it
// are kept, the ones after it not read.
TEST_F(ProjectFile, MisspelledCardStopsTheReadingAtItsLine) {
  cards_set c;
  const std::string printed = read("TORVAPROJECT\nROWS 3\n\nInf_Redsit\nCOLS 4\n", c);
  EXPECT_EQ(printed,
            "\nError: project file " + (dir_ / "project.prj").string() +
                ", line 4: unknown card \"Inf_Redsit\"; did you mean INF_REDIST?\n"
                "Correct the card in the project file.  TORVA terminating.\n");
  EXPECT_EQ(error_record.code, own_message_code);
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(c.general.rows, 3);
  EXPECT_EQ(c.general.cols, 0);
  EXPECT_TRUE(c.project.unknown_cards.empty());
}

TEST_F(ProjectFile, FindProjectFolder) {
  const std::string folder = dir_.path().string() + "/";
  write_file(dir_ / "with_card.prj", "TORVAPROJECT\nrows 3\nproject_folder " + dir_.path().string() + "\n");
  stdout_capture out;
  find_project_folder(path("with_card.prj"));
  EXPECT_EQ(input_prefix(), folder);

  reset_file_naming();
  write_file(dir_ / "without.prj", "TORVAPROJECT\nrows 3\n");
  find_project_folder(path("without.prj"));
  EXPECT_EQ(input_prefix(), folder);  // the folder part of the path
  // The scan only looks for the folder: it says nothing of the other lines
  // (the header among them), which the project reader judges.
  EXPECT_EQ(out.finish(), "");
}

}  // namespace
