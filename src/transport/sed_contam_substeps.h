// The sediment-bound share of one constituent's overland transport step,
// worked in the transport's own sub-steps: at the start of each, the share
// of the step's eroded, moved and deposited fines picks up, carries and lays
// down sorbed mass, and every cell's mass is split again between its water
// and its fines; the mass the water gains or loses is booked as the
// sediment source. After the last sub-step the cells are split once more at
// the suspension and water the step ends with.
#pragma once

#include "transport/sed_contam_kernels.h"

struct constituents_view;

class sed_contam_substeps {
 public:
  // False (and nothing to do) when constituent c has no sediment-bound mass
  // the water carries, or the sediment rows are not there.
  bool start(const constituents_view& v, int c);
  // The share of the step a sub-step takes, the cells' water depths at its
  // start and their dissolved masses (g), which it changes.
  void substep(double share, const double* depth, double* mass);
  // The end of the step: the split at the step's last suspension and water;
  // the concentrations follow the masses.
  void finish(double* mass, double* conc);

 private:
  void split(double* mass);
  const constituents_view* v_ = nullptr;
  int c_ = 0;
  bool on_ = false;
  sed_contam_view kv_;
};

// Clears the erosion step's volumes once every constituent has used them.
void end_sed_contam_step(const constituents_view& v);
