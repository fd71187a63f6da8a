// The limits of the physical values every reader applies alike: a value
// beyond them lies on no watershed (or is written in another unit), and is
// refused where it is read, whichever file or card gives it.
#pragma once

// Manning's roughness coefficient, s/m^(1/3), of the land surface and of
// channels: above 0, and at most 1 (dense brush and forest litter under
// overland flow stay below 0.8; a larger value is a unit or typing fault).
inline constexpr double most_manning_n = 1.0;

// Saturated hydraulic conductivity of soils and aquifers in cm/h, from tight
// clay to coarse gravel; 0 is ground that takes no water. A map in m/s
// (around 1e-6) or in cm/s falls outside, as do values of another order of
// magnitude.
inline constexpr double least_conductivity_cm_h = 1e-4;
inline constexpr double most_conductivity_cm_h = 1000.0;
// Aquifers of clean gravel and karst conduct more than any soil: up to about
// 0.3 m/s.
inline constexpr double most_aquifer_conductivity_cm_h = 1.0e5;

// Depth of a lake over its lowest cell, m: the deepest lake on earth is
// 1,642 m deep.
inline constexpr double most_lake_depth_m = 1700.0;

// Bottom width of a channel, m: the widest rivers stay below 100 km.
inline constexpr double most_channel_width_m = 1.0e5;

// Bed elevation of a channel, m: the lowest dry land lies 430 m below the
// sea and the highest summit 8,849 m above it; a datum of its own moves a
// watershed's elevations by far less than these margins.
inline constexpr double least_bed_elevation_m = -1.0e4;
inline constexpr double most_bed_elevation_m = 1.0e4;

// Discharge of a channel point source, m3/s: water added to a node, from 0
// (a withdrawal is a pump's) to the largest floods known, below 1e7 m3/s.
inline constexpr double most_point_source_m3_s = 1.0e7;

// An observed peak discharge, in m3/s, ft3/s or the sediment units of a
// sediment calibration (cm3/s): the largest floods known stay below 1e7 m3/s.
inline constexpr double most_observed_peak = 1.0e10;

// Magnitude of a calibration parameter's bound or initial value: whatever the
// parameter stands for in the project's units, no watershed quantity reaches it.
inline constexpr double most_parameter_magnitude = 1.0e12;
