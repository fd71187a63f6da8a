// The time-loop step of the hourly weather and the run's weather reader.
#pragma once

struct model_state;

// The hourly weather step of long-term runs: the next weather hour, its
// basin averages, potential evapotranspiration, channel-lake evaporation,
// the frozen ground index and snowmelt.
void hmet_step(model_state& ms);

// The run's weather file (card hmet_zub, hmet_samson or hmet_surfaways).
// first_call 1, once at set-up of a long-term run: the count pass, which
// puts the first record's date into the date of ms.hmet_values and the last
// one's into its end date (an hour may be 24 in either), rewinds the file
// and makes the next call a record read; returns 0, or nonzero after its own
// message with `own_message_code` pending. 2 and up: reads the next weather hour into
// ms.hmet_values; returns 0, or -1 at the end of the data.
int read_hmet(model_state& ms, int first_call);
