// card_reference [README.md]: writes the card reference of the card table
// into the README between its marker lines; without an argument prints it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "card_reference.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cout << card_reference_markdown();
    return 0;
  }
  const char* path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "card_reference: cannot read %s\n", path);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  const auto written = readme_with_card_reference(text.str());
  if (!written) {
    std::fprintf(stderr, "card_reference: %s lacks the marker lines of the card reference:\n%s\n%s\n", path,
                 std::string(card_reference_begin).c_str(), std::string(card_reference_end).c_str());
    return 1;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << *written;
  out.close();
  if (!out) {
    std::fprintf(stderr, "card_reference: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
