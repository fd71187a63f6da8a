// How the run's threads wait: the team keeps the size the user asked for,
// and threads without work sleep instead of spinning, so that a team larger
// than the free cores of a busy machine does not stall at every barrier.
#pragma once

// The OpenMP runtime reads its wait policy once, when it is loaded, before
// main. Without OMP_WAIT_POLICY in the environment this sets it to passive
// and starts the program again from its own file with the same arguments;
// it returns only when that is not needed or not possible.
void restart_with_passive_wait(char** argv);
