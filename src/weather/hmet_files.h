// The hourly weather files of long-term runs (ZUB, SAMSON and NCDC Surface
// Airways): a count pass at set-up, then one hour per record read, every
// value converted to model units and every missing value repaired from the
// last valid value of its quantity.
#pragma once

#include "weather/weather_record.h"

struct file_handle;

// counter 1, the count pass: learns the number of records and the first and
// last dates (hmet_year.. and hmet_end_year..), checks the file and rewinds
// it; returns 0, or -1 after its own messages with
// `own_message_code` in the error record. counter 2 and up, a record read: fills the
// hour's values and date; returns 11 (ZUB), 1 (SAMSON) or 0 (NCDC), and -1
// at the end of the data. `quiet` (card super_quiet) silences only the
// end-of-file notices.
int read_hmet(file_handle& file, int counter, hmet_format format, hmet_weather& weather, hmet_reader& reader,
              bool quiet);

// The format of the cards' switches (hmet_surfaways, hmet_samson, else
// hmet_zub; the card checks refuse two at once).
hmet_format hmet_format_of(int surfaways_on, int samson_on);

// Hour 24 of a day becomes hour 0 of the next day. February has 29 days when
// (year - 1900) is divisible by 4.
void roll_hour_24(int& year, int& month, int& day, int& hour);
