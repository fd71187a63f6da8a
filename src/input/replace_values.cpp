#include "input/replace_values.h"

#include "run/file_handle.h"

bool replace_active = false;

// Not built yet.
void print_replace_values(file_handle& summary) {}

// Not built yet.
void print_replace_usage(file_handle& summary) {}
