// Chooses, time step by time step, whether a step runs on the whole team of
// threads or on one.
//
// The OpenMP runtime's idle threads spin a while at every barrier before
// they sleep. On an idle machine that makes the many short loops of a
// sub-stepped scheme cheap; on a machine loaded by other processes the
// team's threads take turns on too few cores and every barrier waits a
// scheduler slice for a descheduled thread, so a team can run fifty times
// slower than one thread. No setting of the runtime is right for both, and
// the load changes during a run, so the run measures: it times its steps,
// keeps to the faster of the two choices, and now and then tries the other
// (less often while it keeps losing, soon when the steps grow much
// dearer: the cheapest of several steps, since a step on a loaded machine
// may wait for its core however many threads it has). A try runs a few
// steps and counts its fastest: the first step on
// threads that slept through many steps costs about twice what the next
// ones do (they wake, and find their data in another core's cache), so a
// one-step try would keep a team that pays off the machine. A try step that
// costs several times the choice in use (a loaded machine) ends the try at
// once. Even one step on a team whose cores other programs hold costs a
// hundred steps on one thread, so a try of the team is not made while other
// programs keep busy the processors the team would run on (`crowded`, asked
// just before such a step; base/mask_load.h judges the run's own affinity
// mask): it counts as a try lost. The results do not
// depend on the number of threads, so the choice changes nothing but the
// time.
//
// A count the user asked for (card NUM_THREADS or OMP_NUM_THREADS) is kept
// as it is: the governor chooses only for the team the program chose itself.
#pragma once

#include <functional>

class team_governor {
 public:
  // `team`: the threads of the whole team; 1 or less turns the choice off.
  // `crowded`: whether other programs hold the cores a team would need now
  // (none: never).
  explicit team_governor(int team, std::function<bool()> crowded = {});

  // The threads the next step runs on (1 or the team).
  int threads_for_next_step();
  // Wall time (s) the step just run took.
  void step_took(double seconds);

  // Steps so far that ran on the whole team and on one thread.
  long long team_steps() const { return steps_on_[1]; }
  long long single_steps() const { return steps_on_[0]; }

 private:
  static constexpr int trial_steps = 4;   // the first steps alternate team, one, team, one
  static constexpr int shortest_gap = 16;  // steps between tries of the other choice
  static constexpr int longest_gap = 1024;
  static constexpr int try_steps = 3;      // steps of a try, unless one costs give_up x the choice in use
  static constexpr double give_up = 3.0;
  static constexpr int window = 8;         // steps whose cheapest tells whether the steps grew dearer

  int team_;
  std::function<bool()> crowded_;
  long long step_ = 0;        // steps measured
  int arm_ = 1;               // the choice of the step in progress: 0 one thread, 1 the team
  int best_ = 1;              // the choice in use
  double trial_[2] = {-1.0, -1.0};  // fastest trial step of each choice, s
  double recent_ = 0.0;       // smoothed cost of the choice in use, s
  double decided_at_ = 0.0;   // that cost when the choice was last confirmed
  int gap_ = shortest_gap;
  long long next_try_ = 0;    // step at which the other choice is tried
  int try_left_ = 0;          // steps left of the try in progress
  double window_least_ = -1.0;  // cheapest step of the choice in use in the current window, s
  int window_steps_ = 0;
  double try_best_ = -1.0;    // its fastest step so far, s
  long long steps_on_[2] = {0, 0};
};
