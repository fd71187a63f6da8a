#include "base/team_governor.h"

#include <utility>

team_governor::team_governor(int team, std::function<bool()> crowded)
    : team_(team > 1 ? team : 1), crowded_(std::move(crowded)) {}

int team_governor::threads_for_next_step() {
  if (team_ == 1) {
    arm_ = 0;
  } else if (step_ < trial_steps) {
    // A trial of the team on a crowded machine is not made: it stays
    // unmeasured, and one thread wins the trials.
    arm_ = step_ % 2 == 0 && !(crowded_ && crowded_()) ? 1 : 0;
  } else {
    if (try_left_ == 0 && step_ >= next_try_) {
      if (best_ == 0 && crowded_ && crowded_()) {
        gap_ = gap_ * 2 < longest_gap ? gap_ * 2 : longest_gap;
        next_try_ = step_ + gap_;
      } else {
        try_left_ = try_steps;
        try_best_ = -1.0;
      }
    }
    arm_ = try_left_ > 0 ? 1 - best_ : best_;
  }
  return arm_ == 1 ? team_ : 1;
}

void team_governor::step_took(double seconds) {
  if (!(seconds >= 0.0)) seconds = 0.0;
  steps_on_[arm_] += 1;
  const long long step = step_++;
  if (team_ == 1) return;
  if (step < trial_steps) {
    if (trial_[arm_] < 0.0 || seconds < trial_[arm_]) trial_[arm_] = seconds;
    if (step_ == trial_steps) {
      best_ = trial_[1] < 0.0 || (trial_[0] >= 0.0 && trial_[0] < trial_[1]) ? 0 : 1;
      recent_ = decided_at_ = trial_[best_];
      next_try_ = step_ + gap_;
    }
    return;
  }
  if (arm_ != best_) {
    // A step of a try of the other choice. The try takes over when its
    // fastest step is clearly faster than the choice in use is now;
    // otherwise it is tried less often.
    if (try_best_ < 0.0 || seconds < try_best_) try_best_ = seconds;
    try_left_ -= 1;
    const bool hopeless = seconds > give_up * recent_;
    if (try_left_ > 0 && !hopeless) return;
    try_left_ = 0;
    if (!hopeless && try_best_ < 0.85 * recent_) {
      best_ = arm_;
      recent_ = decided_at_ = try_best_;
      gap_ = shortest_gap;
      window_least_ = -1.0;
      window_steps_ = 0;
    } else {
      decided_at_ = recent_;
      gap_ = gap_ * 2 < longest_gap ? gap_ * 2 : longest_gap;
    }
    next_try_ = step_ + gap_;
    return;
  }
  recent_ = 0.75 * recent_ + 0.25 * seconds;
  if (window_least_ < 0.0 || seconds < window_least_) window_least_ = seconds;
  if (++window_steps_ < window) return;
  // Every `window` steps: the cheapest of them has grown much dearer since
  // the choice was made (more flow, or more load on the machine): try the
  // other choice soon. Steps grown cheaper only lower the mark. A single
  // dear step (the thread waited for its core) moves neither.
  const double least = window_least_;
  window_least_ = -1.0;
  window_steps_ = 0;
  if (least < 0.5 * decided_at_) {
    decided_at_ = least;
  } else if (least > 2.0 * decided_at_) {
    decided_at_ = least;
    gap_ = shortest_gap;
    if (next_try_ > step_ + 1) next_try_ = step_ + 1;
  }
}
