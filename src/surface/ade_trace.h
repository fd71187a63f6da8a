// What sized each sub-step of the alternating-direction schemes, handed to
// an observer a bench program sets (overland_routing_state::ade_observer);
// runs set none and pay one test of a null pointer a sub-step.
#pragma once

struct ade_grid;

struct ade_substep_note {
  double start = 0.0;      // time into the call at the sub-step's start, s
  double tau = 0.0;        // the sub-step, s
  double stable = 0.0;     // the stable sub-step it was cut from (the call's rest in equal pairs), s
  double share = 1.0;      // share of the stable sub-step the scheme takes (below 1 after a depth emptied)
  double faces = 0.0;      // celerity the faces of the last passes asked for, m/s
  double restart = 0.0;    // celerity of a sub-step that outran, easing off, m/s
  double outlet = 0.0;     // kinematic celerity of the outlet's drain, m/s
  double seen = 0.0;       // fastest face the sub-step's own passes met, m/s
  bool local = false;      // a fine region sub-cycled inside the sub-step
  int fine_cells = 0;      // its cells
  double scheme_celerity = 0.0;  // fastest face of the local look, m/s
  int again = 0;           // 0 kept; 1 it outran its Courant number and goes again; 2 a depth emptied
  const double* start_depths = nullptr;  // the depths the sub-step started from (cells 1..N), m
};

class ade_substep_observer {
 public:
  virtual ~ade_substep_observer() = default;
  virtual void substep(const ade_grid& g, const ade_substep_note& note) = 0;
};
