#include "run/command_line.h"

int main(int argc, char** argv) { return torva_main(argc, argv); }
