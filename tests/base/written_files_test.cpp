// The files a run opened for writing, taken back when its set-up is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_handle.h"
#include "base/written_files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::temp_working_dir;
using torva_test::write_file;

// Each file opened through the one way files open, written to, then the
// list taken back: a file the run made goes; one the user had holds again
// what it held, whether the run emptied it, appended to it, or did both; one
// it read and the kept summary stay as they are.
TEST(WrittenFiles, TakesBackWhatTheRunDidToEachFile) {
  const struct {
    const char* name;
    bool existed;
    std::vector<const char*> modes;
    bool undone;
  } rows[] = {
      {"made.out", false, {"w"}, true},
      {"emptied.out", true, {"w"}, true},
      {"appended_new.out", false, {"a"}, true},
      {"appended_old.out", true, {"a"}, true},
      {"appended_then_emptied.out", true, {"a", "w"}, true},
      {"emptied_twice.out", true, {"w", "w"}, true},
      {"read.in", true, {"r"}, false},
      {"summary.txt", false, {"w"}, false},
  };
  temp_working_dir dir;
  start_noting_written_files();
  for (const auto& row : rows) {
    if (row.existed) write_file(dir.path() / row.name, "the user's\n");
    for (const char* mode : row.modes) {
      file_handle h;
      ASSERT_TRUE(open_file_handle(h, row.name, mode)) << row.name;
      if (mode[0] != 'r') std::fputs("the run's\n", h.stream);
      close_file_handle(h);
    }
  }
  EXPECT_EQ(undo_written_files("summary.txt"), 6);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path path = dir.path() / row.name;
    if (row.existed) {
      ASSERT_TRUE(fs::exists(path));
      EXPECT_EQ(read_file(path), "the user's\n");
    } else {
      EXPECT_EQ(fs::exists(path), !row.undone);
    }
  }
  EXPECT_EQ(read_file(dir.path() / "summary.txt"), "the run's\n");
  // The list is emptied: a second call takes nothing.
  EXPECT_EQ(undo_written_files(""), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "summary.txt"));
}

// A refused run's summary over one the user had: the run's goes beside it,
// the user's holds again what it held; a summary the user did not have stays.
TEST(WrittenFiles, SetsTheRunsSummaryAsideOfTheUsers) {
  temp_working_dir dir;
  write_file(dir.path() / "summary.txt", "the user's\n");
  start_noting_written_files();
  for (const char* name : {"summary.txt", "new_summary.txt"}) {
    file_handle h;
    ASSERT_TRUE(open_file_handle(h, name, "w")) << name;
    std::fputs("the run's\n", h.stream);
    close_file_handle(h);
  }
  EXPECT_EQ(set_aside_written_file("summary.txt", ".refused"), "summary.txt.refused");
  EXPECT_EQ(set_aside_written_file("new_summary.txt", ".refused"), "");
  EXPECT_EQ(undo_written_files("new_summary.txt"), 0);
  EXPECT_EQ(read_file(dir.path() / "summary.txt"), "the user's\n");
  EXPECT_EQ(read_file(dir.path() / "summary.txt.refused"), "the run's\n");
  EXPECT_EQ(read_file(dir.path() / "new_summary.txt"), "the run's\n");
  EXPECT_FALSE(fs::exists(dir.path() / "new_summary.txt.refused"));
}

// A run starts its own list, and its time loop lists nothing: what an
// earlier run wrote, and what the run writes after its set-up, stay.
TEST(WrittenFiles, OnlyTheSetUpOfTheRunIsListed) {
  temp_working_dir dir;
  const auto write = [](const char* name) {
    file_handle h;
    ASSERT_TRUE(open_file_handle(h, name, "w"));
    close_file_handle(h);
  };
  start_noting_written_files();
  write("earlier_run.out");
  start_noting_written_files();
  write("set_up.out");
  stop_noting_written_files();
  write("time_loop.out");
  EXPECT_EQ(undo_written_files(""), 0);
  for (const char* name : {"earlier_run.out", "set_up.out", "time_loop.out"})
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
}

}  // namespace
