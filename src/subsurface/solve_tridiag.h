// The tridiagonal solver of the soil columns and the groundwater line sweeps.
#pragma once

// Solves rows first..last of b_i x_i + a_i x_(i+1) + c_i x_(i-1) = d_i in
// place: forward elimination, then back substitution, without pivoting; the
// solution replaces d, and b holds the eliminated diagonal. a_last and
// c_first are not read. Returns false, leaving d partly solved, when a pivot
// is zero or not a finite number.
bool solve_tridiag(int first, int last, double* a, double* b, double* c, double* d);
