// Allocation and linking passes of the nutrient module's parts: each first
// pass sizes a part once the grid or the channel network is known; each
// second pass links it to the run's arrays. The passes check nothing: their
// sizes come from the grid and the network, which the set-up has validated.
#pragma once

#include <array>
#include <string>

#include "base/alloc.h"
#include "transport/vok_parts.h"

// Ammonia dissociation constant at water temperature t (deg C):
// 10^-(0.09018 + 2729.92 / (t + 273.15)).
double vok_ammonia_ka(double water_temp);
// Hydrogen-ion concentration 10^-ph.
double vok_h_ion(double ph);

// Sizes the species' eight arrays over n (zero) and its kinetics table to n rows of 7.
void size_vok_constituent(vok_constituent& c, int n);
// Names the species' arrays "<prefix>-conc" .. "<prefix>-maxconc".
void name_vok_constituent(vok_constituent& c, const std::string& prefix);
// Names the stream part's arrays ("nutr_st-..."), so a range fault is reported by name.
void name_vok_stream_arrays(vok_streams& s);

void alloc_vok_overland(vok_overland& o, int cells, const array1d<double>* depth, double grid_size, double water_temp,
                        const std::array<double, 12>& sorption);
void init_vok_overland(vok_overland& o, int first_vok_constituent, double grid_size, vok_container* container,
                       double ph);

void alloc_vok_streams(vok_streams& s, int links, int max_nodes, const array2d<double>* area,
                       const array1d<double>* node_spacing, double water_temp, const array2d<double>* yp,
                       const array2d<double>* bel, const std::array<double, 12>& sorption);
void init_vok_streams(vok_streams& s, int node_stride, const array1d<int>* nx, const array1d<int>* ltype,
                      int first_vok_constituent, const array2d<double>* source, vok_container* container, double ph);

void alloc_vok_lakes(vok_lakes& l, int lakes, const array1d<double>* volume, double water_temp,
                     const std::array<double, 12>& sorption);
void init_vok_lakes(vok_lakes& l, const array2d<double>* source, int first_vok_constituent, vok_container* container, double ph,
                    int links, const array1d<int>* ltype, const array1d<int>* lake2link);

// Sizes every [cell][layer] table of the soil part, the pools (zero) and the
// pool list; theta is the row table of the soil water content. The tables
// hold layer columns 0..columns (columns >= layers), so that the constituent
// soil arrays can adopt the pools with their own column count.
void alloc_vok_soils(vok_soils& s, int cells, int layers, vok_container* container, double* const* theta, int columns);
