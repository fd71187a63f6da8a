// Model time: astronomical Julian dates (the day begins at noon) held as
// doubles in days, the calendar conversions, and the process clocks with the
// one due test that every process step uses. Pure functions, no state.
#pragma once

// Seconds per day, and the time tolerance of the clocks (0.01 s) in days.
inline constexpr double seconds_per_day = 86400.0;
inline constexpr double clock_tolerance_days = 1.1574074074074074e-7;

// A clock whose next time is negative is never due: clock_never marks the
// clock of a process that is off or was not started; the weather step sets
// its clock to clock_stopped when the weather data end.
inline constexpr double clock_never = -1.0;
inline constexpr double clock_stopped = -10.0;

// A long-term run whose precipitation file holds no further event puts the
// clocks that wait for the next event where they would stand against its
// start, with clock_awaits_event in place of that start (a next run at it,
// or an interval after it; a last run an interval before it): never due.
// A run that goes on from the clocks this run carries, with a file that
// holds the event, puts them at its start (time_at_event). Such times lie
// within clock_awaits_span days of it, clear of clock_never and
// clock_stopped.
inline constexpr double clock_awaits_event = -64.0;
inline constexpr double clock_awaits_span = 32.0;

// The clock of one process.
struct process_clock {
  double interval_s = 0.0;     // seconds between two runs
  double interval_days = 0.0;  // the same in days
  double last = 0.0;           // Julian time of the last run
  double next = 0.0;           // Julian time of the next run
};

// A calendar date and time of day.
struct calendar_fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0.0;
};

// Julian date of a calendar date and time (integer day number by the
// Gregorian day-count algorithm). No range checks.
double julian_date(int year, int month, int day, int hour, int minute, double seconds);

// The calendar date of a Julian date. 0.01 s is added before truncating so
// that a time computed as a sum of steps does not fall a second short; the
// seconds keep that 0.01 s. A value that is not finite gives all zeros.
void calendar_date(double julian, int& year, int& month, int& day, int& hour, int& minute,
                   double& seconds);
calendar_fields calendar_date(double julian);

// Gregorian leap years and month lengths (month 1..12; 0 outside).
bool is_leap_year(int year);
int days_in_month(int year, int month);
// Day of the year, 1 January = 1; a month outside 1..12 counts as January.
int day_of_year(int year, int month, int day);

// True when a time `due` has come at time `now`: `now` has reached `due`
// less the tolerance. A due time that falls between two passes is taken at
// the first pass at or after it; a negative due time is never reached.
inline bool time_due(double now, double due, double tolerance) {
  return due >= 0.0 && now >= due - tolerance;
}

// True when the process of `clock` is due at time `now`.
inline bool clock_due(const process_clock& clock, double now, double tolerance) {
  return time_due(now, clock.next, tolerance);
}

// Real time since the clock's last run, in seconds.
inline double clock_elapsed_s(const process_clock& clock, double now) {
  return (now - clock.last) * seconds_per_day;
}

// True when the time t waits for an event the run's file does not hold.
inline bool time_awaits_event(double t) {
  return t > clock_awaits_event - clock_awaits_span && t < clock_awaits_event + clock_awaits_span;
}

// A time that waits for the next event at that event's start `start`, as
// far from it as from clock_awaits_event; any other time as it is.
inline double time_at_event(double t, double start) {
  return time_awaits_event(t) ? start + (t - clock_awaits_event) : t;
}

// Records a run at time `now`: last := now, next := now + interval.
inline void clock_mark_run(process_clock& clock, double now) {
  clock.last = now;
  clock.next = now + clock.interval_days;
}

// Moves a clock's next run back to t when it lies later, and its last run
// back to now when that lies later; a time that waits for the next event
// lies later. True when the next run was moved.
inline bool pull_clock_back(process_clock& clock, double t, double now) {
  if (!(clock.next > t) && !time_awaits_event(clock.next)) return false;
  clock.next = t;
  if (clock.last > now || time_awaits_event(clock.last)) clock.last = now;
  return true;
}

// Passes of `time_step_s` seconds in an output interval of `minutes`:
// the whole part, at least 1 (an interval shorter than a step writes every pass).
int passes_per_interval(double minutes, double time_step_s);

// Sets the times of the last and the next run.
inline void clock_set_times(process_clock& clock, double last, double next) {
  clock.last = last;
  clock.next = next;
}

// A clock that is never due (a process that is off or not started).
inline constexpr process_clock never_due_clock{0.0, 0.0, 0.0, clock_never};

// Sets both interval fields from seconds.
inline void clock_set_interval(process_clock& clock, double seconds) {
  clock.interval_s = seconds;
  clock.interval_days = seconds / seconds_per_day;
}
