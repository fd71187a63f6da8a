// The project folder: where the inputs of a project are looked for.
#pragma once

#include <string>
#include <string_view>

// True when the folder name ends with a path separator.
bool ends_with_separator(const std::string& folder);

// Scans a project file for its project_folder (or project_path) card and
// makes that folder the input prefix; without such a card, the folder part of
// the path becomes the prefix when the path has one.
void find_project_folder(std::string_view path);
