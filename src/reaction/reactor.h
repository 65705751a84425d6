#pragma once

#include "basic/calculator.h"

namespace lumivo {

/// The calculator with what it takes to react a cell.
struct Reactor : Calculator {
  using Calculator::Calculator;
};

}  // namespace lumivo
