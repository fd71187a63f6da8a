// Depth tables of natural (break-point) cross sections: the flow area, top
// width, wetted perimeter and conveyance of a section given as (x, z) points
// at equally spaced water levels above its lowest point. Pure numerics.
#pragma once

#include <vector>

#include "base/alloc.h"

struct section_tables;

// More wet stretches than this at one level make a section too jagged.
inline constexpr int max_section_islands = 49;

// Water of one level.
struct section_level {
  double area = 0.0;        // m2
  double top_width = 0.0;   // m
  double perimeter = 0.0;   // m
  double conveyance = 0.0;  // A R^(2/3) / n, m3/s
  int islands = 0;          // wet stretches
};

// Water standing at level y over the section x[1..c], z[1..c] (entry 0
// unused), with inv_n = 1 / Manning n. The water between two crossings of the
// level (or the section's first or last point when it lies below the level)
// is one wet stretch; area and perimeter follow the bed between them. A level
// that meets a flat stretch of the bed takes the point being passed as the
// crossing. Returns false when the level has more than max_section_islands
// wet stretches (out then holds what was counted).
bool section_at_level(const std::vector<double>& x, const std::vector<double>& z, int c, double y, double inv_n,
                      section_level& out);

// Fills levels 1..m of table t (level i at zmin + i dh, zmin the section's
// lowest point) and, when mesh is set, the mesh tables of t. Returns false
// for a too jagged level; the levels before it stay filled.
bool build_depth_table(const std::vector<double>& x, const std::vector<double>& z, int c, double dh, int m,
                       double inv_n, section_tables& tables, int t, bool mesh);

// The mesh tables of table t from its levels 1..m (spacing dh): the pressure
// integral xi1 and dK/dA.
void build_mesh_tables(section_tables& tables, int t, int m, double dh);

// The value of column t of a [level][table] array at depth d, for a table of
// spacing h with levels 1..levels: linear between the levels that bracket d,
// extrapolated from the last two above the table, proportional to level 1
// below it.
double table_value_at_depth(const array2d<double>& column, int t, double h, int levels, double d);
