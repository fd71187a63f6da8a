// How the run's threads wait: the team keeps the size the user asked for,
// and threads without work spin only briefly before they sleep, so that a
// team larger than the free cores of a busy machine does not stall at every
// barrier, while the many short parallel loops of a sub-stepped scheme on an
// idle machine do not pay a wake-up each.
#pragma once

// The OpenMP runtime reads its wait policy once, when it is loaded, before
// main. Without OMP_WAIT_POLICY or GOMP_SPINCOUNT in the environment this
// sets a passive policy with a short spin (about a tenth of a millisecond)
// and starts the program again from its own file with the same arguments;
// it returns only when that is not needed or not possible.
void restart_with_passive_wait(char** argv);
