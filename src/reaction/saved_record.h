#pragma once

#include <functional>
#include <vector>

#include "store/store.h"

// What the save-backs share.
namespace lumivo {

/// Gives a record the number and the description of a result. `format` takes the simulation.
template <class T>
void mark_saved(const Store& store, T& record, int n_user, const char* format) {
  record.n_user = record.n_user_end = n_user;
  record.new_def = false;
  record.description = Description(format, store.progress.simulation);
}

/// The position of a record in a list, or -1 when it lies elsewhere.
template <class T>
int position_in(const std::vector<T>& list, const T* record) {
  const std::less<const T*> before;
  if (before(record, list.data()) || !before(record, list.data() + list.size())) return -1;
  return static_cast<int>(record - list.data());
}

}  // namespace lumivo
