// The event summary, main section: the event's dates, the processes, its
// water volumes and mass balance. The further sections are in
// event_summary_sections.cpp and event_summary_transport.cpp.
#include "output/event_summary.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "output/event_summary_parts.h"
#include "output/summary_view.h"
#include "base/balance_error.h"
#include "base/event_start.h"

namespace {

// Formats the main part of an event's summary as text and then hands over to the writers of the
// further sections. The stream is taken from the view once, in write_event_summary, which returns
// when it is null; the helpers do not test it again, so they rely on that check. The same stream
// and view then pass through the heading, the volumes and the balance. Figures are read from the
// view as they stand, apart from sums, differences and unit changes made while printing, so they
// must be final before the summary is written.
void write_heading(std::FILE* f, const summary_view& v) {
  // The calendar fields and the strict Julian date printed below come from the same
  // event_start_time call, so the two forms of the start date agree. Both the long-term and the
  // single-event heading use these fields.
  const calendar_fields s = calendar_date(event_start_time(v.rainfall, v.clock));
  if (v.control.long_term) {
    // The separator stands between events, so event 1 gets none and event 2 is the first to be
    // preceded by two line breaks and 78 dashes.
    if (v.event.event_number > 1) std::fprintf(f, "\n\n%s\n", std::string(78, '-').c_str());
    // The cast makes the argument match %ld whatever integer type the view uses; a mismatch would
    // be undefined behaviour in fprintf.
    std::fprintf(f, "       TORVA LONG-TERM RUNOFF SIMULATION SUMMARY- EVENT %ld\n",
                 static_cast<long>(v.event.event_number));
    std::fprintf(f, "Event began on strict Julian date:                    %16.8lf\n",
                 event_start_time(v.rainfall, v.clock));
    std::fprintf(f, "Event ended on strict Julian date:                    %16.8lf\n", v.clock.current_time);
    std::fprintf(f, "Event began on %2.2ld/%2.2ld/%4.4ld at %2.2ld:%2.2ld  GMT %3.1f hours.\n\n",
                 static_cast<long>(s.month), static_cast<long>(s.day), static_cast<long>(s.year),
                 static_cast<long>(s.hour), static_cast<long>(s.minute), v.clock.gmt_offset);
    if (v.project.hmet_samson_on) {
      // The station's name: the leading capital letters of its field.
      std::string station;
      // Stops at the first character outside A to Z, so a field holding "ALBANY 12" gives
      // "ALBANY". A space, digit, lower-case letter or zero byte ends the name, and a field that
      // starts with one of these leaves it empty.
      for (char c : v.weather.hmet_values.station_name) {
        if (c < 'A' || c > 'Z') break;
        station += c;
      }
      std::fprintf(f, "TORVA used NCDC/SAMSON hydrometeorological data from the %s station\n", station.c_str());
    }
    if (v.project.hmet_surfaways_on) std::fprintf(f, "TORVA used NCDC/Surface Airways hydrometeorological data.\n");
    const hmet_date& a = v.weather.hmet_first_date;
    const hmet_date& b = v.weather.hmet_last_date;
    std::fprintf(f, "Hydrometeorology data began on: %2.2d/%2.2d/%4d at %2d:00\n", a.month, a.day, a.year, a.hour);
    std::fprintf(f, "and ended on:                   %2.2d/%2.2d/%4d at %2d:00\n", b.month, b.day, b.year, b.hour);
    std::fprintf(f, "The following number of hydromet. data points were repaired:%d\n",
                 v.weather.hmet_values.hmet_repaired);
    if (v.project.et_calc_penman) std::fprintf(f, "Penman-Montieth evapotranspiration was calculated.\n");
    if (v.project.et_calc_deardorff) std::fprintf(f, "Deardorff bare-soil evaporation was calculated.\n");
    if (v.soil.sacramento) std::fprintf(f, "Sacramento soil moisture accounting was used.\n");
    std::fprintf(f, "\n");
  } else {
    std::fprintf(f, "         TORVA EVENT RUNOFF SIMULATION SUMMARY\n");
    std::fprintf(f, "            Event began on %2.2d/%2.2d/%4.4d at %2.2d:%2.2d\n", s.month, s.day, s.year, s.hour,
                 s.minute);
  }
  // Uniform rain and rain from a file are tested separately, so this line does not exclude the
  // lines on gage or radar data.
  if (v.rainfall.uniform_rain)
    std::fprintf(f, "   With uniform rainfall of %6.1lf mm/h for %6.1lf minutes.\n\n", v.rainfall.rain_intensity,
                 v.rainfall.rain_duration);
  if (v.rainfall.precip_from_file) {
    // The chosen text is itself the format string. Neither text may contain a percent sign, as no
    // arguments follow.
    std::fprintf(f, v.rainfall.precip_in.radar_kind != 0 ? "With radar-rainfall estimates " : "With raingage data ");
    if (v.rainfall.rain_inv_distance) std::fprintf(f, "using inverse-distance squared interpolation.\n\n");
    if (v.rainfall.rain_nearest) std::fprintf(f, "using Thiessen polygon interpolation.\n\n");
  }
  std::fprintf(f, v.control.units == 0 ? "elevation and gridsize are in meters\n"
                                       : "elevation and gridsize were converted from feet to meters\n");
  std::fprintf(f, "timestep                                   %5.1lf seconds\n", v.clock.time_step);
  // The water content is held as a fraction and printed in percent: 0.25 becomes 25.00.
  if (v.control.long_term)
    std::fprintf(f, "initial basin-averaged soil water content: %5.2lf percent\n", v.soil.init_soil_water * 100.0);
  std::fprintf(f, "number of timesteps with rain:             %d\n", v.rainfall.rain_steps);
  // The time step is in seconds and the result in minutes, hence the division by 60. One step is
  // taken off the stored time: with first_rain_minutes at 10 and a 30 second step, 9.50 is
  // printed.
  std::fprintf(f, "elapsed time when rain began:              %5.2lf\n \n",
               v.rainfall.first_rain_minutes - v.clock.time_step / 60.0);
  // Without any discharge there is no peak to date, so both time lines are left out. The peak
  // discharge line below is still written.
  if (v.event.event_peak_q > 0.0) {
    std::fprintf(f, "peak occured on strict Julian date:       %16.8lf\n", v.event.peak_time);
    const auto& d = v.event.peak_date;
    // The elements are printed in the order 1, 2, 0 and then 3, 4, 5, so the values 2001, 6, 15,
    // 14, 5, 9 read as 6/15/2001  14:05:09.
    std::fprintf(f, "date/time of peak discharge:              %d/%d/%d  %d:%2.2d:%2.2d\n", d[1], d[2], d[0], d[3],
                 d[4], d[5]);
  }
  std::fprintf(f, "Event peak discharge (cubic meters per second):  %12.4lf\n", v.event.event_peak_q);
  std::fprintf(f, "Note: this peak is the largest of all time steps; the outlet hydrograph holds one step in %d.\n\n",
               v.clock.hyd_steps);
}

// Writes the volumes in three groups: what was there at the start, what moved during the event
// and, after a blank line, what remained at the end. The flags taken first decide which lines
// apply, so the set of lines varies between runs and a reader of the output cannot count on line
// positions.
void write_volumes(std::FILE* f, const summary_view& v) {
  const bool chan = v.channel.chan_explicit != 0;
  const bool lakes = chan && v.channel.chan_lakes_on;
  const bool sewer = v.project.storm_sewer_on != 0;
  // Inside the lambda, v is the number to print and hides the view of the same name. Each format
  // passed in must hold exactly one conversion for a double.
  auto line = [f](const char* format, double v) { std::fprintf(f, format, v); };
  std::fprintf(f, "Note: all volumes in cubic meters.\n");
  // Asks only whether lakes are on, as does the line for the remaining lake volume; the lake
  // exchanges further down also need explicit channels.
  if (v.channel.chan_lakes_on) line("initial volume in lakes               %9.1lf\n", v.channel.vol_init_lakes);
  line("initial volume of overland flow:      %9.1lf\n", v.overland.vol_init_ov);
  if (chan) line("initial volume in channels:           %9.1lf\n", v.channel.vol_init_chan);
  if (sewer) line("initial volume in sub-surface drains: %9.1lf\n \n", v.sewer.vol_init_drains);
  line("initial liquid-equiv. volume of snow: %9.1lf\n \n", v.soil.vol_init_snow);
  // Interception is added back to give the rain before that loss: a rain_volume of 950 and an
  // interception of 50 print as 1000, with the 50 repeated on the next line.
  line("volume of rainfall to overland:      %9.1lf\n", v.rainfall.rain_volume + v.rainfall.event_intercept_vol);
  line("volume of interception:              %9.1lf\n", v.rainfall.event_intercept_vol);
  if (v.soil.sacramento) {
    line("volume of base flow from Sacramento:   %9.1lf\n", v.soil.sac_baseflow_vol);
    line("volume of subsurface at event start:   %11.1lf\n", v.soil.sac_storage_start);
    line("volume of subsurface at event end:     %11.1lf\n", v.soil.sac_storage_end);
    // This is the same figure as the direct evaporation line below, so under Sacramento it appears
    // twice and the two must not be added up.
    line("volume of et removed water:            %9.1lf\n", v.soil.vol_direct_evap);
    line("volume of infil water SAC recieves:    %9.1lf\n", v.soil.sac_infil_vol);
  }
  line("volume of direct evaporation:        %9.1lf\n", v.soil.vol_direct_evap);
  line("volume of infiltrated water:         %9.1lf\n", v.soil.vol_infiltrated);
  line("volume of water exfiltrated:         %9.1lf\n", v.soil.vol_exfiltrated);
  line("volume of discharge:                 %9.1lf\n", v.event.event_discharge_vol);
  // The infiltration object is used without a null test here and further on, so the view must
  // always carry one.
  if (v.soil.infil->soil_zone)
    line("volume of groundwater recharge:      %9.1lf\n", v.soil.event_recharge_vol);
  // The inflow total runs on across events, so the value noted at the event's start is subtracted:
  // 120 now and 80 at the start give 40 for this event.
  if (chan)
    line("volume of lateral inflow:            %9.1lf\n",
         v.channel.lateral_inflow_total - v.channel.lateral_inflow_at_event_start);
  if (chan && v.channel.stream_loss && !v.soil.sacramento) {
    line("volume of gw to chan:                %9.1lf\n", v.groundwater.vol_gw_to_chan);
    line("volume of water from chan to gw:     %9.1lf\n", v.groundwater.vol_chan_to_gw);
  }
  if (lakes) {
    line("volume precip to lake:               %9.1lf\n", v.rainfall.chan_lake_rain_event);
    line("volume overland to lake:             %9.1lf\n", v.channel.vol_ov_to_lakes);
    line("volume overland from lake:           %9.1lf\n", v.channel.vol_lakes_to_ov);
    if (v.channel.lake_loss_on) {
      line("volume of gw to lakes:               %9.1lf\n", v.groundwater.vol_gw_to_lakes);
      line("volume of water from lakes to gw:    %9.1lf\n", v.groundwater.vol_lakes_to_gw);
    }
  }
  if (chan) {
    line("volume of stream point sources:      %9.1lf\n", v.channel.event_stream_sources);
    line("volume of stream point sinks:        %9.1lf\n", v.channel.event_stream_sinks);
    line("volume of lake point sources:        %9.1lf\n", v.channel.event_lake_sources);
    line("volume of lake point sinks:          %9.1lf\n", v.channel.event_lake_sinks);
    line("volume of lake evaporation:          %9.1lf\n", v.channel.event_lake_evap);
  }
  if (v.control.long_term && v.soil.infil->type == infil_type::richards)
    line("volume of total evaporation:         %9.1lf\n", v.soil.event_evap_vol);
  line("volume from overland point sources:  %9.1lf\n", v.overland.point_source_volume);
  if (sewer) {
    line("overland inputs to superlink:        %9.1lf\n", v.sewer.vol_ov_to_sewer);
    line("volume of superlink to overland:     %9.1lf\n", v.sewer.vol_sewer_to_ov);
    if (chan) line("volume of superlink to channels:     %9.1lf\n", v.sewer.vol_sewer_to_chan);
    line("volume of gw to tile drains:         %9.1lf\n", v.sewer.vol_gw_to_tile);
    // The two outfall lines appear together as soon as either volume differs from exactly zero, so
    // a flow in one direction is shown beside the zero of the other.
    if (v.sewer.vol_bound_to_sewer != 0.0 || v.sewer.vol_sewer_to_bound != 0.0) {
      line("volume of outfall fixed heads to superlink: %9.1lf\n", v.sewer.vol_bound_to_sewer);
      line("volume of superlink to outfall fixed heads: %9.1lf\n", v.sewer.vol_sewer_to_bound);
    }
  }
  std::fprintf(f, "\n");
  if (v.channel.chan_lakes_on) line("volume remaining in lakes            %9.1lf\n", v.channel.vol_remaining_lakes);
  line("volume remaining on surface:         %9.1lf\n", v.overland.vol_remaining_surface);
  if (chan) line("final volume in channels (cu. m):    %9.1lf\n", v.channel.chan_storage);
  if (sewer) {
    line("volume remaining in drains:          %9.1lf\n", v.sewer.vol_final_drains);
    const network_account& a = v.sewer.sl_account_event;
    // Gives the error both as a volume and as a share of the inflow. The share is a fraction, so
    // 0.002 prints as 0.2000 percent.
    std::fprintf(f, "superlink continuity error:          %9.3lf (%.4lf percent of its inflow)\n", a.made,
                 100.0 * account_share(a));
  }
  line("final volume of snow (cu. m):        %9.1lf\n \n", v.soil.vol_final_snow);
  // This notice is not part of the count kept by write_event_warnings, so "No Warnings." can still
  // follow further down.
  if (v.soil.vol_final_snow > 0.0) std::fprintf(f, "********WARNING - YOU HAVE SNOW ACCUMULATION !!!!!!!!!!!!!!!!\n");
}

// Prints the event's mass error and the totals it is judged against. The error is held as a
// fraction, so 0.015 prints as 1.500000 percent.
void write_balance(std::FILE* f, const summary_view& v) {
  const double e = v.event.mass_con_error;
  // An event without water has no meaningful error. The flag separates that case from a true error
  // of zero, and words replace the number.
  if (v.event.mass_balanced)
    std::fprintf(f, "mass conservation error:             %9.6lf percent\n", e * 100.0);
  else
    std::fprintf(f, "mass conservation error:             none: the event held and received no water to balance\n");
  std::fprintf(f, "Note: a positive mass conservation error means water was lost, a negative one that water was "
                  "created.\n");
  // Passed as an argument and not as the format, so a percent sign in the note would be printed as
  // it stands.
  std::fprintf(f, "%s", balance_basis_note);
  std::fprintf(f, "Mass input + original mass:           %9.6lf m3\n", v.event.mass_in_total);
  std::fprintf(f, "Mass output + final mass:             %9.6lf m3\n", v.event.mass_out_total);
  std::fprintf(f, "Water moved (inputs + outputs):       %9.6lf m3\n", v.event.mass_moved_total);
  std::fprintf(f, "mass cleanup error from overland:     %9.6lf m3\n", v.overland.event_cleanup_vol);
  std::fprintf(f, "\n");
  if (v.control.long_term)
    std::fprintf(f, "final basin-averaged soil water content: %5.2lf percent\n", v.soil.final_soil_water * 100.0);
  // Intercepted rain and rain on the channel lakes count too, so an event whose rain was wholly
  // intercepted does not get the note. The negated test also lets a sum that is not a number count
  // as no rain.
  const double rain = v.rainfall.rain_volume + v.rainfall.event_intercept_vol + v.rainfall.chan_lake_rain_event;
  if (!(rain > 0.0)) std::fprintf(f, "Note: no rainfall was input.\n");
}

}  // namespace

void write_event_summary(const summary_view& v) {
  std::FILE* f = v.files.summary_file.stream;
  if (f == nullptr) return;
  write_heading(f, v);
  write_volumes(f, v);
  write_balance(f, v);
  // The Richards, groundwater and sediment writers test their own switches and return without
  // output when these are off, so the calls need no conditions here.
  write_richards_section(f, v);
  write_groundwater_section(f, v);
  // Has to run before write_event_warnings, which judges each constituent by the errors kept here.
  write_constituent_sections(f, v);
  write_sediment_sections(f, v);
  write_event_warnings(f, v);
  write_event_lists(f, v);
}
