/*
 * Takes the input prefix from a project file's first folder card, or else from the file's own
 * path; a failed open leaves it unchanged.
 */
#include "input/project_folder.h"

#include <cstdio>

#include "input/card_catalogue.h"
#include "input/text_reader.h"
#include "base/file_handle.h"

bool ends_with_separator(const std::string& folder) {
  // back() is undefined on an empty string, hence the first test.
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

void find_project_folder(std::string_view path) {
  file_handle file;
  if (!open_file_handle(file, path, "r")) {
    std::fprintf(stderr, "Error opening project file named: %s\n", std::string(path).c_str());
    return;
  }
  std::string line;
  while (read_line(line, file)) {
    if (project_card_id(line) != card_id::project_folder) continue;
    std::string folder;
    // A card without a folder still ends the search and leaves the prefix unchanged.
    if (next_token(line, folder)) {
      if (!ends_with_separator(folder)) folder += '\\';
      set_input_prefix(folder);
    }
    close_file_handle(file);
    return;
  }
  close_file_handle(file);
  // Without the card, the folder part of the path is the project folder.
  const std::size_t last = path.find_last_of("\\/");
  // The separator stays in the prefix: "runs/a.prj" has last = 4 and gives "runs/".
  if (last != std::string_view::npos) set_input_prefix(path.substr(0, last + 1));
}
