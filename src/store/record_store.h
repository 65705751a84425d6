#pragma once

#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

#include "util/hash_table.h"
#include "util/names.h"
#include "util/text.h"

namespace lumivo {

enum class NameCase { exact, ignored };

/// Database records found by name. A record never moves, so other records may point at it.
/// Iteration gives pointers, in the order of definition until the store is sorted.
template <class T, NameCase CASE>
class RecordStore {
 public:
  explicit RecordStore(Names& names) : names_(names) {}

  T* search(std::string_view name) const {
    T* const* found = CASE == NameCase::exact ? index_.find(name) : index_.find(str_tolower(name));
    return found ? *found : nullptr;
  }

  /// The record of that name, created when absent. With `replace` it is reset where it stands and
  /// takes the name as now written.
  T& store(std::string_view name, bool replace) {
    T* record = search(name);
    if (record && !replace) return *record;
    const Name interned = names_.string_hsave(name);
    if (record) {
      *record = T();
    } else {
      record = &records_.emplace_back();
      order_.push_back(record);
      index_.enter(key(interned), nullptr) = record;
    }
    record->name = interned;
    return *record;
  }

  /// Takes the record at a position out of the store; its storage stays until the run ends.
  void remove(std::size_t position) {
    *index_.find(key(order_[position]->name)) = nullptr;
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
  }

  /// Sorts by name, heeding case as the search does.
  void sort() {
    std::ranges::sort(order_, [](const T* a, const T* b) {
      return CASE == NameCase::exact ? a->name.view() < b->name.view()
                                     : less_nocase(a->name, b->name);
    });
  }

  auto begin() const { return order_.begin(); }
  auto end() const { return order_.end(); }
  std::size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  T* operator[](std::size_t position) const { return order_[position]; }

 private:
  std::string_view key(Name name) {
    return CASE == NameCase::exact ? name : names_.string_hsave(str_tolower(name));
  }

  Names& names_;
  std::deque<T> records_;
  std::vector<T*> order_;
  HashTable<T*> index_;
};

}  // namespace lumivo
