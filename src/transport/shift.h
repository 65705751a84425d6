#pragma once

#include "transport/column_run.h"

namespace lumivo {

/// One time step of the column, `transport_step`: advection, the mixing runs and all reactions.
void run_shift(ColumnRun& run);

}  // namespace lumivo
