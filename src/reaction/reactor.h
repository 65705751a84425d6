#pragma once

#include <memory>

#include "basic/calculator.h"

namespace lumivo {

class KineticCell;

/// The calculator with what it takes to react a cell.
struct Reactor : Calculator {
  using Calculator::Calculator;

  /// Made by the first kinetic integration. Unlike a unique pointer, it needs no complete type.
  std::shared_ptr<KineticCell> kinetic_cell;
};

}  // namespace lumivo
