#pragma once

#include "solver/system.h"

// The first columns of the selected output, which say what calculation a row is of.
namespace lumivo {

void punch_identifier_headings(Store& store);
void punch_identifiers(System& sys);

}  // namespace lumivo
