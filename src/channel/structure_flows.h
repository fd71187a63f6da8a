// Hydraulic structure elements: weirs, sag weirs and culverts as pure
// functions of one element and the water levels on its two sides. H1 is the
// water-surface elevation on the link's upstream side, H2 on its downstream
// side (m); a positive flow runs downstream (m3/s).
//
// Nothing here prints or touches the error record: a culvert that cannot be
// evaluated says so in its result, and the link flows print the lines and
// stop the run.
#pragma once

#include <string>

#include "channel/channel_network.h"

// Free and submerged sharp-crested weir (crest at invert_up, crest length
// `length`; coef_forward when H1 > H2, else coef_reverse).
double weir_flow(const struct_elem_t& e, double H1, double H2);

// Weir whose crest is a parabola: lowest at invert_up, with the slopes
// size_a (steep) and size_b (shallow) over `length`. One form serves free and
// submerged flow. The crest opens upward only when size_b > size_a;
// sag_weir_problem names the fault of any other element.
double sag_weir_flow(const struct_elem_t& e, double H1, double H2);

// Culvert shapes (struct_elem_t::type).
inline constexpr int culvert_round = struct_round_culvert;  // circular of diameter D
inline constexpr int culvert_arch = struct_oval_culvert;    // arch of rise D and span W
inline constexpr int culvert_box = struct_rect_culvert;     // box of depth D and width W

struct culvert_section {
  double area = 0.0;
  double perimeter = 0.0;
  double top_width = 0.0;
};
// Flow area, wetted perimeter and top width of a culvert barrel of shape
// `shape` at water depth y.
culvert_section culv_section(double D, double y, double W, int shape);
// Flow area only (circular and box; 0 for other shapes).
double culv_area(int shape, double D, double W, double y);

// What went wrong in a culvert evaluation.
enum culvert_fault {
  culvert_fine = 0,
  culvert_zero_length = 1,     // barrel length below 1e-4 m
  culvert_not_bracketed = 2,   // the short-culvert flow has no root between its brackets
  culvert_no_root_found = 3,   // the root finder ran out of iterations
};

// Critical depth; `code` is 0, or the pending error code 122 (the circular
// iteration did not converge; `depth` is its last iterate) or 123 (arch).
struct critical_depth {
  double depth = 0.0;
  int code = 0;
};
critical_depth crit_calc(int shape, double D, double W, double Q);

// Short-culvert inlet residual at flow Q: Q - C x A(yc) x sqrt(19.62 (HW - yc))
// with yc the critical depth at Q. A critical depth above the head gives no
// orifice flow (the square root of a negative head is taken as 0).
struct culvert_residual_value {
  double value = 0.0;
  int code = 0;  // 122 when a critical depth did not converge
};
culvert_residual_value culv_residual(int shape, double D, double W, double C, double HW, double Q);

// Brent's root of culv_residual over Q in [x1, x2] to tolerance tol, at most
// 100 iterations.
struct culvert_root {
  double q = 0.0;
  culvert_fault fault = culvert_fine;  // culvert_not_bracketed or culvert_no_root_found
  int code = 0;                        // 122 when a critical depth did not converge
};
culvert_root zbrent(int shape, double D, double W, double C, double HW, double x1, double x2, double tol);

// Signed culvert flow with its signed regime: 0 none, 1 inlet control on a
// steep barrel, 2 free outlet, 3 submerged outlet over a part-full barrel,
// 4 full barrel under a drowned outlet, 5 inlet-controlled and 6
// outlet-controlled full section. `critical` is the critical depth of the
// form used (D when it used none) and `area` a flow area. The element's
// culvert_coef is the working coefficient the link flows set.
struct culvert_flow {
  double q = 0.0;
  int regime = 0;
  double critical = 0.0;
  double area = 0.0;
  culvert_fault fault = culvert_fine;
  int code = 0;  // pending error code 122 or 0
};
culvert_flow culv_flow(const struct_elem_t& e, double H1, double H2);

// Working coefficient of a culvert: the flow at a headwater of 1.5 D over
// the inlet-control orifice flow at 1.49 D, so the two forms meet; at most
// 0.99. Both evaluations run against a free outfall.
struct culvert_coefficient {
  double coef = 0.0;
  culvert_fault fault = culvert_fine;
  int evaluation = 0;  // 1 or 2: the evaluation that failed
  int code = 0;
};
culvert_coefficient culvert_working_coef(const struct_elem_t& e);

// The printed lines of a culvert fault of element number `elem`, as the
// culvert routines give them (empty for culvert_fine).
std::string culvert_fault_lines(culvert_fault fault, int elem);

// Empty when the element's geometry can be evaluated; otherwise what is
// wrong with it (sag weirs and culverts; other kinds are always fine).
std::string structure_element_problem(const struct_elem_t& e);
