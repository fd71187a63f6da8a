// The infiltration methods' run-start, event and surface-restart hooks and
// soil-zone layouts of the method table (infil_methods.cpp), and the services
// of soil_events.cpp they share. Each method's hooks live with its own code.
#pragma once

struct soil_view;
struct soil_zone_layout;

// Services (soil_events.cpp).
// The basin-average surface water content over the cells outside lakes.
double basin_soil_water(const soil_view& v);
// The end hook of a method with nothing of its own to close: final_soil_water
// from the surface contents.
void end_event_at_surface(const soil_view& v);

// The plain Green-Ampt method (green_ampt_events.cpp).
void green_ampt_start_event(const soil_view& v);
void green_ampt_end_event(const soil_view& v);
void green_ampt_init_volume(const soil_view& v, double area);
// Green-Ampt with redistribution (redistribution_restart.cpp).
extern const soil_zone_layout redistribution_zone;
void redistribution_init_state(const soil_view& v);
void redistribution_start_event(const soil_view& v);
bool redistribution_surface_restart(const soil_view& v);
// Green-Ampt through layered soils (layered_events.cpp).
extern const soil_zone_layout layered_zone;
void layered_init_state(const soil_view& v);
void layered_start_event(const soil_view& v);
bool layered_surface_restart(const soil_view& v);
// Richards (richards_events.cpp; the event hooks are start_richards_event and
// end_richards_event of richards_events.h).
void richards_init_state(const soil_view& v);
void richards_init_volume(const soil_view& v, double area);
