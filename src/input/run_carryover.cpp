/*
 * Keeps one current record behind a pointer; nested scopes swap it and restore the previous on
 * exit.
 */
#include "input/run_carryover.h"

namespace {

run_carryover process_record;
run_carryover* installed = &process_record;

}  // namespace

run_carryover& carryover() { return *installed; }

carryover_scope::carryover_scope(run_carryover& record) : previous_(installed) { installed = &record; }

carryover_scope::~carryover_scope() { installed = previous_; }
