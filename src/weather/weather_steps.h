// The time-loop steps of the hourly weather and the run's weather reader.
#pragma once

struct weather_view;

// The hourly weather step of long-term runs: the next weather hour, its
// basin averages and potential evapotranspiration. Leaves, on every pass,
// hmet_step_taken_s (the seconds since the last hour when the clock was
// due, else -1) and hmet_hour_read (a new hour was read), for the channel
// lakes' evaporation, the frozen ground and the snowmelt after it.
void hmet_step(const weather_view& v);
// After the weather step, when its clock was due: the frozen ground index
// of every cell for the weather hour.
void frozen_ground_step(const weather_view& v);

// The run's weather file (card hmet_zub, hmet_samson or hmet_surfaways).
// first_call 1, once at set-up of a long-term run: the count pass, which
// puts the first record's date into the date of hmet_values and the last
// one's into its end date (an hour may be 24 in either), rewinds the file
// and makes the next call a record read; returns 0, or -1 after its own
// message with `own_message_code` pending. 2 and up: reads the next weather
// hour into hmet_values; returns 0, or -1 at the end of the data.
int read_hmet(const weather_view& v, int first_call);
