#pragma once

#include "transport/column_run.h"

// Immobile water beside the mobile cells.
namespace lumivo {

/// Makes the column's `stagnant_mix` for a single layer that exchanges at first order.
void build_stagnant_mixes(ColumnRun& run);

/// One run of exchange between a mobile cell and its layers, which then react for `t_mix`.
void stagnant_exchange(ColumnRun& run, int mobile_cell, RunOfShift place);

}  // namespace lumivo
