// Set-up of the channel sediment: the class view, every array of the
// channel sediment record, the starting bed of the erodible links and the
// initial volume of erodible bed material.
#pragma once

struct sediment_view;
struct channel_network;
struct channel_sediment_state;

// Nothing unless chan_sediment is set; refuses with `own_message_code` when an array
// cannot be had.
void init_channel_sediment(const sediment_view& v);

// Bed material (m3 of solids) of node k of an erodible trapezoid or
// break-point link i at porosity phi; 0 for any other link.
double initial_bed_volume(const channel_network& net, int i, int k, double phi);
