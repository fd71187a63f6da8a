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
// Volume of a lake, m3: the Caspian Sea holds about 7.8e13 m3.
inline constexpr double most_lake_volume_m3 = 1.0e14;

// Bottom width of a channel, m: the widest rivers stay below 100 km.
inline constexpr double most_channel_width_m = 1.0e5;

// Potential evapotranspiration rate, cm/h: the strongest sunshine (about
// 1.4 kW/m2) evaporates some 0.2 cm/h; 10 cm/h lies beyond any surface.
inline constexpr double most_pet_rate_cm_h = 10.0;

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

// Concentration of a substance dissolved in water, g/m3: no solution holds
// more than its water's own mass, 1e6 g/m3 (a mass per cell of water beyond
// that is a unit or writing fault).
inline constexpr double most_dissolved_conc_g_m3 = 1.0e6;
// Concentration of a substance in soil, mg/kg: at most the soil's own mass.
inline constexpr double most_soil_conc_mg_kg = 1.0e6;

// Plan area of a storm-sewer node or superjunction, m2: from a manhole's
// square metre to a storage chamber or basin of 10 ha; a larger area is no
// structure of a sewer network (a pond is an overland lake).
inline constexpr double most_sewer_plan_area_m2 = 1.0e5;

// Green-Ampt capillary (wetting-front suction) head of a soil, cm: from a few
// centimetres in sand to about 150 cm in the tightest clays; 10 m is no soil.
inline constexpr double most_capillary_head_cm = 1000.0;

// Thickness of one layer of the multi-layer soil table, cm: the deepest
// soil column above an aquifer stays well within 100 m.
inline constexpr double most_soil_layer_cm = 10000.0;

// Rain rate, mm/h: the heaviest rain ever measured fell at some 2,000 mm/h
// over a minute; ten times that is no rain. Rates below it are still said
// when they pass the world's records for their duration: the envelope of
// those records gives about 422 mm x (duration in hours)^0.475, from a
// minute to two years.
inline constexpr double most_rain_rate_mm_h = 20000.0;
inline constexpr double record_rain_mm_in_an_hour = 422.0;
inline constexpr double record_rain_duration_power = 0.475;

// Mean velocity of the water through a channel section, m/s: the fastest
// floods in steep channels stay below 15 m/s; a hot start's discharge above
// the section's flow area times this is none its water can carry.
inline constexpr double most_channel_velocity_m_s = 30.0;

// Depth of the soil's mixing layer, m, where rain and runoff exchange with
// the soil: millimetres to a few centimetres; a metre is no mixing layer.
inline constexpr double most_mixing_layer_depth_m = 1.0;

// First-order decay rate, 1/d: 1e4 per day is a half-life of 6 seconds.
inline constexpr double most_decay_rate_per_day = 1.0e4;

// Longitudinal dispersion coefficient of a river, m2/s: measured values of
// the largest rivers stay below 1e4.
inline constexpr double most_dispersion_m2_s = 1.0e4;

// Grain diameter of sand, mm: 0.0625 to 2 (above it, gravel).
inline constexpr double most_sand_diameter_mm = 2.0;

// Temperature of liquid water on a watershed, degrees C.
inline constexpr double least_water_temperature_c = -10.0;
inline constexpr double most_water_temperature_c = 50.0;
