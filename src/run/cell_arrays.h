// The per-cell arrays of a run: every one has N + 1 zeroed entries (cell 1
// first), is allocated under its member name and exists only when the cards
// of its process ask for it.
#pragma once

struct model_state;

// Allocates the per-cell arrays of ms.num_cells cells in their fixed order
// (the order of the table in cell_arrays.cpp). With Richards infiltration
// every cell's bound_type becomes 1. With no cells the arrays stay absent
// without a message; an array that cannot be had is named by the allocation
// helper, and the run stops with `own_message_code` after the whole table is done.
void alloc_cell_arrays(model_state& ms);
