// The soil curves of the Richards columns: water content, relative
// conductivity and moisture capacity as functions of the pressure head, in
// the Brooks-Corey form (curve 1, with a parabolic segment near saturation)
// and the Havercamp form (curve 2). Heads in cm, negative when unsaturated.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct soil_record;

inline constexpr int curve_brooks_corey = 1;
inline constexpr int curve_havercamp = 2;

// One soil column: every array runs over the nodes 0..numcells (node 0 the
// ghost above the surface). The Havercamp four may be null in a Brooks-Corey
// column and the Brooks-Corey four in a Havercamp one.
struct richards_column {
  double *PHEAD, *KHEAD, *THETA, *WATCAP, *WATFLUX, *SOURCE, *DZ, *KS, *THETAS, *THETAR, *THETAWP, *THETAFC;
  double *LAM, *BP, *thehac, *BChc, *ALPHA, *BETA, *AHAV, *BHAV;
};

// The column of one cell of the run.
richards_column column_of(soil_record& soil, int cell);

// A column that owns its nodes, for tests and benchmarks.
struct richards_column_store {
  std::array<std::vector<double>, 20> arrays;
  explicit richards_column_store(std::size_t nodes) {
    for (auto& a : arrays) a.assign(nodes, 0.0);
  }
  richards_column view();
};

// The Brooks-Corey near-saturation segment of a node from its lambda and
// saturated content: thehac = THETAS (2/lambda)/(2/lambda + 1) and
// BChc = ((2/lambda)/(2/lambda + 1))^(-1/lambda) BP.
void brooks_segment(richards_column& col, int node);

// THETA of one node from its PHEAD (THETAS at a head of 0 or more).
void theta_from_head(richards_column& col, int node, int curve);
// PHEAD of one node from its THETA; a content at or above saturation gives a
// head of 0, one at or below the residual content leaves the head as it is.
void head_from_theta(richards_column& col, int node, int curve);
// KHEAD and WATCAP of nodes 1..numcells from their heads (and contents),
// then node 0 takes node 1's.
void brooks_props(richards_column& col, int numcells);
void havercamp_props(richards_column& col, int numcells);
// The one of the two that the curve names.
void node_props(richards_column& col, int numcells, int curve);

// One Brooks-Corey soil: saturated conductivity (cm/h), saturated and
// residual contents, lambda, bubbling pressure (cm, negative), node
// thickness (cm).
struct brooks_soil {
  double ks, theta_s, theta_r, lambda, bubbling, dz;
};
// Nodes 0..numcells of the column in that soil at the content theta, with
// their heads and properties.
void fill_brooks_column(richards_column& col, int numcells, const brooks_soil& soil, double theta);

// The same on a cell of the run (its numcells; curve is the run's soil curve).
void brooks_props(soil_record& soil, int cell);
void havercamp_props(soil_record& soil, int cell);
void theta_from_head(soil_record& soil, int cell, int node, int curve);
void head_from_theta(soil_record& soil, int cell, int node, int curve);
