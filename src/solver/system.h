#pragma once

#include "prep/model.h"
#include "solver/brine_work.h"
#include "solver/newton_work.h"
#include "store/store.h"

namespace lumivo {

/// The store with the chemical system that is being solved.
struct System : Store {
  using Store::Store;

  Model model;
  NewtonWork newton;
  BrineWork brine;
};

}  // namespace lumivo
