// Cross-section hydraulics: keeps depth, water surface, flow area and
// conveyance of every channel node consistent. Mode 1 takes the flow area
// and gives depth, water surface and conveyance; mode 2 takes the water
// surface and gives flow area and conveyance. Trapezoid links use their
// bottom width and side slope (side slope 0 is a rectangle), break-point
// links their depth tables; lake and structure links have no section.
#pragma once

#include "base/alloc.h"

struct channel_network;
struct channel_state;
struct section_tables;

inline constexpr int section_from_area = 1;
inline constexpr int section_from_surface = 2;

// Depth of a trapezoid of bottom width b and side slope z (horizontal per
// vertical) holding flow area a >= 0: the root of (b + z h) h = a.
double trapezoid_depth(double b, double z, double a);
// Flow area and wetted perimeter of that trapezoid at depth h >= 0.
double trapezoid_area(double b, double z, double h);
double trapezoid_perimeter(double b, double z, double h);
// Its top width at depth h: b + 2 z h.
inline double trapezoid_top_width(double b, double z, double h) { return b + 2.0 * z * h; }
// inv_n x A x (A / P)^(2/3); 0 for a section without water.
double manning_conveyance(double inv_n, double area, double perimeter);

// One node of a depth table.
struct table_point {
  double depth = 0.0;
  double area = 0.0;
  double conv = 0.0;
  bool beyond = false;  // the depth lies above the table
};
// Depth and conveyance of table t at flow area a >= 0.
table_point table_point_from_area(const section_tables& tables, int t, double a);
// Flow area and conveyance of table t at depth h >= 0.
table_point table_point_from_depth(const section_tables& tables, int t, double h);

// The link whose trapezoid geometry a link uses (its LDEX link when it names
// one, else itself).
int section_geometry_link(const channel_network& net, int link);
// True when t names a depth table that was built.
bool section_table_exists(const section_tables& tables, int t);
// Flow area (m2) of node `node` of a trapezoid or break-point link at depth
// h >= 0 above its bed; 0 for a node without a depth table (the set-up's
// cross-section pass has already stopped such a run).
double node_area_at_depth(const channel_network& net, int link, int node, double h);

// Top width (m) of that node's section at depth h >= 0: b + 2 z h for a
// trapezoid; for a depth table the width interpolated between its levels,
// the first level's below it and the last level's above the table; 0 for a
// node without a depth table.
double node_top_width(const channel_network& net, int link, int node, double h);

// Runs mode 1 or 2 over every trapezoid and break-point link (ascending),
// nodes 1..nx. `area` is the flow-area array the caller works with: read in
// mode 1, written in mode 2. Any other mode does nothing. A negative area
// (below -1e-4 for a trapezoid; between -1e-4 and 0 it becomes 0), a
// negative depth or a node whose table does not exist stops: the message is
// printed, code 4000 stored and reported, the remaining links are skipped
// and false is returned. Sets st.xsec_table_exceeded when a break-point
// depth leaves its table.
bool ex_section(const channel_network& net, channel_state& st, int mode, array2d<double>& area);
