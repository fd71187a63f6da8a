// Set-up readers that give the overland cells their properties and their
// starting water. The overland's set-up steps (run/overland_verbs.cpp) run every
// one of them in this order, each on the set-up view
// (surface/overland_setup_view.h), and each tests its own cards and does
// nothing when they are absent: read_dike_map, read_wetlands,
// read_ov_boundary, read_interception, read_retention, read_roughness,
// init_surface_water.
// Failures go through error_record; the set-up walk checks after each.
//
// Sources of a per-cell property, by the cards: a raster map (opened by
// open_run_files unless noted), a table of the mapping table file through its
// index map, or one uniform value. A map overrides the table of the same
// quantity. Values land on the cells in cell-number order.
#pragma once

#include <span>
#include <string>

#include "input/cell_maps.h"

struct file_handle;
struct overland_setup_view;
struct project_cards;

// ---- Set-up readers ----

// First refuses the overland options this build cannot run
// (check_overland_options). Then, with card DIKE_MAP (or EMBANKMENT), opens
// the dike map itself and reads the side codes of every cell into dike_mask
// (1 top, 2 right, 4 bottom, 8 left; a cell's value is the sum, 0 to 15).
void read_dike_map(const overland_setup_view& v);
// When the mapping table has wetlands: wetland_mask, wetland_count and
// wetland_props from its WETLAND_PROPERTIES table.
void read_wetlands(const overland_setup_view& v);
// With card OV_BOUNDARY: boundary_value and boundary_param from the
// OVERLAND_BOUNDARY table; boundary_type is the value truncated toward zero.
// Without that table: code 84.
void read_ov_boundary(const overland_setup_view& v);
// With interception on: intercept_capacity (mm) and intercept_coeff
// (fraction) from the INTERCEPTION table, then from the maps of cards
// STORAGE_CAPACITY and INTERCEPTION_COEFF where those are open.
void read_interception(const overland_setup_view& v);
// retention_depth (m): map of card RETEN_DEPTH (or the RETENTION table),
// else the uniform card RETENTION, else 0. Inputs are in mm.
void read_retention(const overland_setup_view& v);
// roughness (Manning n): map of card ROUGHNESS (or the ROUGHNESS table) when
// the roughness switch is on, else the uniform card MANNING_N.
void read_roughness(const overland_setup_view& v);
// Starting snow (long-term runs, card INIT_SWE_DEPTH), overland hot start
// (card READ_OV_HOTSTART / OV_INIT_DEPTH) and initial head (card
// INIT_ELEV_HEAD) into swe, ov_depth and ov_depth_old; sets ov_active when
// water lies on the surface.
void init_surface_water(const overland_setup_view& v);

// Stops the run with a "not available in this build" message naming the card
// when the project asks for an overland option this build does not have:
// an OVERTYPE other than explicit (the default is ADE), overland lakes
// (OVERLAND_LAKE_MAP, OVERLAND_LAKE_FILE) or dike low spots (LOWSPOT_FILE
// with a dike map). Returns false after stopping the run.
bool check_overland_options(const project_cards& project);

// The steps of the initial surface volume (set-up) and the point sources
// (time loop) are declared in surface_steps.h.

// ---- Overland boundary types ----

enum ov_boundary_kind {
  ov_boundary_none = 0,
  ov_boundary_normal_depth = 1,   // outflow at normal depth over open edges; parameter: slope
  ov_boundary_fixed_level = 2,    // constant water level; parameter: water-surface elevation, m
  ov_boundary_level_series = 3,   // water level from a time series; parameter: series index
  ov_boundary_inflow_cfs = 4,     // inflow in ft3/s from a time series; parameter: series index
  ov_boundary_inflow_cms = 5,     // inflow in m3/s from a time series; parameter: series index
};

// Why a boundary cell cannot be used.
enum class boundary_fault { none, not_a_number, unknown_type, negative_slope };

struct boundary_check {
  int cell = 0;  // first unusable cell, 0 when all are usable
  boundary_fault fault = boundary_fault::none;
};

// type[i] := value[i] truncated toward zero for every cell 1..n (2.9 gives 2,
// -0.5 gives 0). Reports the first cell whose value or parameter is not a
// finite number, whose type is not 0 to 5, or whose normal-depth slope is
// negative. The spans hold n + 1 entries.
boundary_check boundary_types_from_values(std::span<const double> value, std::span<const double> param,
                                          std::span<int> type, int n);

// ---- Numerics of the starting water and the point sources ----

// Overland depth where the starting head lies above the ground: for every
// cell 1..n with head > elevation[i], depth[i] := head - elevation[i]; other
// cells keep their depth. Then depth_old := depth for every cell.
void raise_to_head(double head, std::span<const double> elevation, std::span<double> depth,
                   std::span<double> depth_old, int n);

// True when some cell 1..n holds more than 1e-16 m.
bool surface_has_water(std::span<const double> depth, int n);

// Volume (m3) on the cells 1..n: dx^2 x depth summed over the cells whose
// lake[i] is 0; every cell counts when `lake` is empty.
double surface_water_volume(double dx, std::span<const double> depth, std::span<const int> lake, int n);

// Adds dt seconds of point-source inflow (rate[i], m3/s) to the depths of
// cells 1..n of side dx > 0 and returns the volume added (m3).
double add_point_sources(double dt, double dx, std::span<double> depth, std::span<const double> rate, int n);

// ---- Shared by the overland input readers ----

// Stops the run with the explanation, as stop_cell_input does.
void stop_overland_input(const std::string& explanation, const std::string& file_name = {});

// The per-cell map reader and value check are in input/cell_maps.h.
