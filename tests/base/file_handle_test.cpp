// File handles and the naming step.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <unistd.h>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using torva_test::read_file;
using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Runs each test in a fresh working folder with clean naming state.
class FileNaming : public ::testing::Test {
 protected:
  // The working folder and the naming settings belong to the whole process, so a test would
  // otherwise inherit them from the one before. The old folder is saved first, since TearDown has
  // to return to it.
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
    reset_file_naming();
    prefix_files = false;
    prefix_number = 0;
  }
  // Goes back to the saved folder while dir_ still exists, because the members are destroyed only
  // after TearDown. The naming settings are reset again so that tests outside this fixture start
  // clean.
  void TearDown() override {
    fs::current_path(saved_);
    reset_file_naming();
    prefix_files = false;
    prefix_number = 0;
  }
  temp_dir dir_;
  fs::path saved_;
};

// The handle records the name without its quotes, which is the name that was opened.
TEST_F(FileNaming, QuotesAreRemoved) {
  write_file("in.txt", "x");
  file_handle h;
  ASSERT_TRUE(open_file_handle(h, "\"in.txt\"", "r"));
  EXPECT_EQ(h.name, "in.txt");
  EXPECT_EQ(h.mode, "r");
}

// The quoted empty name counts as empty once its quotes are gone. These refusals print nothing,
// unlike a missing input, so the caller has to look at the result.
TEST_F(FileNaming, EmptyNameOrBadModeFailsSilently) {
  file_handle h;
  stdout_capture cap;
  EXPECT_FALSE(open_file_handle(h, "", "w"));
  EXPECT_FALSE(open_file_handle(h, "\"\"", "w"));
  EXPECT_FALSE(open_file_handle(h, "x.txt", "x"));
  EXPECT_EQ(cap.finish(), "");
  EXPECT_FALSE(fs::exists("x.txt"));
}

// Number 3 becomes the prefix 0003_, padded to four digits. The name with a backslash is turned to
// forward slashes first, so its file lands in the folder out. The file opened for reading keeps
// its plain name although the prefix is on.
TEST_F(FileNaming, BatchPrefixOnlyForWrittenFiles) {
  write_file("input.dat", "x");
  fs::create_directories("out/deeper");
  const std::string here = fs::current_path().string();
  prefix_files = true;
  prefix_number = 3;
  file_handle in;
  ASSERT_TRUE(open_file_handle(in, "input.dat", "r"));
  EXPECT_EQ(in.name, "input.dat");
  // The prefix goes on the file's own name; its folder stays as written.
  const std::pair<std::string, std::string> written[] = {
      {"hyd.out", "0003_hyd.out"},
      {"out\\hyd.out", "out/0003_hyd.out"},
      {"out/deeper/hyd.out", "out/deeper/0003_hyd.out"},
      {here + "/out/abs.out", here + "/out/0003_abs.out"},
  };
  for (const auto& [name, opened] : written) {
    file_handle out;
    ASSERT_TRUE(open_file_handle(out, name, "w")) << name;
    EXPECT_EQ(out.name, opened);
    EXPECT_TRUE(fs::exists(opened)) << opened;
  }
  // A prefix put before the whole path would have made a folder of this name for out/hyd.out.
  EXPECT_FALSE(fs::exists("0003_out"));
}

// Only proj exists beforehand; the results folder appears through the naming step. The output
// folder is given with the project prefix but kept relative to it, as results/, and the prefix is
// put back when a name is built. The prefix gains its closing slash even though proj was given
// without one.
TEST_F(FileNaming, OutputFolderInsideProjectIsCreatedAndUsed) {
  fs::create_directory("proj");
  set_input_prefix("proj");
  const std::string prefix = input_prefix();
  EXPECT_EQ(prefix.back(), '/');
  set_output_dir(prefix + "results");
  file_handle h;
  ASSERT_TRUE(open_file_handle(h, "hyd.out", "w"));
  EXPECT_EQ(h.name, prefix + "results/hyd.out");
  EXPECT_EQ(output_dir(), "results/");
  close_file_handle(h);
  EXPECT_TRUE(fs::exists(dir_.path() / "proj" / "results" / "hyd.out"));
}

// Nothing is left of the output folder once the project prefix is taken off, so the file goes
// straight into the project folder.
TEST_F(FileNaming, OutputFolderEqualToProjectFolder) {
  fs::create_directory("proj");
  set_input_prefix("proj/");
  set_output_dir(input_prefix());
  file_handle h;
  ASSERT_TRUE(open_file_handle(h, "a.out", "w"));
  EXPECT_EQ(h.name, input_prefix() + "a.out");
}

// Each file lies in just one of the three places, so the name recorded in the handle tells which
// step found it. The output folder res is taken relative to the project folder, not to the working
// directory.
TEST_F(FileNaming, ReadingTriesBareNameThenOutputThenProjectFolder) {
  fs::create_directories("proj/res");
  write_file("proj/res/only_in_output.txt", "o");
  write_file("proj/only_in_project.txt", "p");
  write_file("here.txt", "h");
  set_input_prefix("proj");
  set_output_dir("res");
  file_handle a, b, c;
  ASSERT_TRUE(open_file_handle(a, "here.txt", "r"));
  EXPECT_EQ(a.name, "here.txt");
  ASSERT_TRUE(open_file_handle(b, "only_in_output.txt", "r"));
  EXPECT_EQ(b.name, input_prefix() + "res/only_in_output.txt");
  ASSERT_TRUE(open_file_handle(c, "only_in_project.txt", "r"));
  EXPECT_EQ(c.name, input_prefix() + "only_in_project.txt");
}

// No project folder is set here, so the message closes with the hint about card PROJECT_PATH. With
// one set, as in the next test, that folder is named instead.
TEST_F(FileNaming, MissingInputReportsTheName) {
  file_handle h;
  stdout_capture cap;
  EXPECT_FALSE(open_file_handle(h, "missing.txt", "r"));
  // The message names the folders searched as well as the name.
  EXPECT_EQ(cap.finish(), "Error getting new filename from missing.txt\n  looked for it in: " +
                              fs::current_path().string() +
                              "/ (the working directory); relative names are read from the working directory, "
                              "or from the folder of card PROJECT_PATH\n");
  EXPECT_FALSE(h.is_open());
}

TEST_F(FileNaming, MissingInputNamesTheProjectFolderToo) {
  set_input_prefix("proj");
  file_handle h;
  stdout_capture cap;
  EXPECT_FALSE(open_file_handle(h, "missing.txt", "r"));
  EXPECT_EQ(cap.finish(), "Error getting new filename from missing.txt\n  looked for it in: " +
                              fs::current_path().string() + "/ (the working directory) and " + input_prefix() +
                              " (the project folder)\n");
  EXPECT_FALSE(h.is_open());
}

// For a written file the system's reason is printed too, and the handle stays closed.
TEST_F(FileNaming, OverlongNameIsRefused) {
  file_handle h;
  stdout_capture cap;
  EXPECT_FALSE(open_file_handle(h, std::string(1100, 'a'), "w"));
  EXPECT_NE(cap.finish().find(": File name too long\n"), std::string::npos);
  EXPECT_FALSE(h.is_open());
}

// An input that does not open for another reason than being missing says the
// system's reason after the places looked in: a name too long for one folder
// entry, and one longer than any name a file may have.
TEST_F(FileNaming, OverlongInputSaysWhy) {
  std::string folders;
  // 600 times two characters plus a.txt make 1205 characters. Each folder entry is short, so it is
  // the whole length that is refused, whereas the 300 letters are too long as a single entry.
  for (int k = 0; k < 600; ++k) folders += "d/";
  for (const std::string& name : {std::string(300, 'a'), folders + "a.txt"}) {
    file_handle h;
    stdout_capture cap;
    EXPECT_FALSE(open_file_handle(h, name, "r"));
    const std::string out = cap.finish();
    // A search backwards from position 0 can match only at the start, so this tests how the
    // message begins.
    EXPECT_EQ(out.rfind("Error getting new filename from " + name + "\n  looked for it in: ", 0), 0u) << out;
    EXPECT_TRUE(out.ends_with("\n  it does not open: File name too long\n")) << out;
    EXPECT_FALSE(h.is_open());
  }
}

// Reopening is not refused: the call succeeds, and the handle then belongs to the new file.
TEST_F(FileNaming, ReopeningAnOpenHandleWarnsAndClosesTheOldStream) {
  file_handle h;
  ASSERT_TRUE(open_file_handle(h, "a.txt", "w"));
  stdout_capture cap;
  ASSERT_TRUE(open_file_handle(h, "b.txt", "w"));
  EXPECT_EQ(cap.finish(),
            "\n\nError!!!!!!! opening a file when the previous file was not closed.\n"
            "Original file: a.txt\nNew file: b.txt\n\n\n");
  EXPECT_EQ(h.name, "b.txt");
}

TEST_F(FileNaming, ClosingTwiceIsQuietAndCorruptionIsReported) {
  file_handle h;
  ASSERT_TRUE(open_file_handle(h, "a.txt", "w"));
  {
    stdout_capture cap;
    close_file_handle(h);
    // The first close empties the handle, so the second finds nothing open and says nothing.
    close_file_handle(h);
    EXPECT_EQ(cap.finish(), "");
  }
  EXPECT_TRUE(h.name.empty());
  ASSERT_TRUE(open_file_handle(h, "a.txt", "w"));
  std::FILE* real = h.stream;
  // An intact handle holds the same pointer in stream and check. Making the two differ is what
  // close_file_handle takes for corruption.
  h.check = nullptr;  // overwritten from outside
  stdout_capture cap;
  close_file_handle(h);
  EXPECT_EQ(cap.finish(), "\n\n\nError with the file a.txt. The file pointer is corrupt.\n\n\n\n");
  (void)real;
}

// The source gives up its stream, so only one of the two handles will close it.
TEST_F(FileNaming, MovingAHandleHandsOverTheStream) {
  file_handle a;
  ASSERT_TRUE(open_file_handle(a, "a.txt", "w"));
  file_handle b(std::move(a));
  EXPECT_FALSE(a.is_open());
  ASSERT_TRUE(b.is_open());
  std::fputs("moved", b.stream);
  close_file_handle(b);
  EXPECT_EQ(read_file("a.txt"), "moved");
}

// A close that fails (a full disk takes the last writes only at the close)
// is reported on a stream that is still open: the console, and the summary
// only while it is open and is not the file that failed. A summary whose own
// close fails never takes the report into the stream just closed.
TEST_F(FileNaming, AFailedCloseIsReportedOnStreamsStillOpen) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::string report =
      "\nError: could not write the file /dev/full: No space left on device.\n"
      "  The run stops here; what was written before stays in the file.\n";
  struct close_case {
    const char* what;
    bool summary_fails;  // the summary itself is the file on the full disk
  };
  for (const close_case c : {close_case{"the summary's own close", true}, close_case{"a map's close", false}}) {
    SCOPED_TRACE(c.what);
    error_record.clear();
    file_handle summary, map;
    ASSERT_TRUE(open_file_handle(summary, c.summary_fails ? "/dev/full" : "summary.txt", "w"));
    ASSERT_TRUE(open_file_handle(map, c.summary_fails ? "map.asc" : "/dev/full", "w"));
    // Such short texts stay in the stream's buffer, so the full disk shows itself only when the
    // close flushes them.
    std::fputs("start-up information\n", summary.stream);
    std::fputs("1 2 3\n", map.stream);
    summary_log = &summary;
    stdout_capture cap;
    EXPECT_FALSE(close_file_handle(c.summary_fails ? summary : map));
    EXPECT_EQ(cap.finish(), report);
    // The code stays in the record after this report, unlike the numbered reports that set it back
    // to 0.
    EXPECT_EQ(error_record.code, own_message_code);
    // A failed close still leaves the handle closed, so closing the summary again below is
    // harmless. In the map's case this line holds whatever the summary's state.
    EXPECT_FALSE(summary.is_open() && c.summary_fails);
    close_file_handle(summary);
    close_file_handle(map);
    summary_log = nullptr;
    // The summary stayed open while the map failed, so it holds its own line followed by the same
    // report as the console.
    if (!c.summary_fails) {
      EXPECT_EQ(read_file("summary.txt"), "start-up information\n" + report);
    }
    error_record.clear();
  }
}

}  // namespace
