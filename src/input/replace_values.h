// Replacement values: bracketed tokens in input lines replaced by values of a batch or trial.
#pragma once

struct file_handle;

extern bool replace_active;

void print_replace_values(file_handle& summary);
void print_replace_usage(file_handle& summary);
