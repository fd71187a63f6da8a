// The heap sorts of the SCE-UA search. Arrays are 1-based: entry 0 is not
// used. Equal values keep the order the heap sort gives them.
#pragma once

#include <vector>

// index[1..n] := the order of values[1..n], ascending.
void heap_sort_index(int n, const std::vector<double>& values, std::vector<int>& index);
// Sorts a[1..n] ascending.
void heap_sort_ints(int n, std::vector<int>& a);
// Sorts points[1..n] (each with entries 1..npar) and values[1..n] together
// by value, ascending.
void sce_sort_population(int n, std::vector<std::vector<double>>& points, std::vector<double>& values);
