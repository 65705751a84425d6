#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "store/reactants.h"
#include "store/solution.h"
#include "store/sorbents.h"
#include "util/messages.h"

namespace lumivo {

/// The entities of one kind, in the order of their user numbers. A record keeps its address until
/// it is removed, and overwriting one reuses the capacity of its lists.
template <class T>
class EntityStore {
  using Map = std::map<int, T>;

 public:
  class Iterator {
   public:
    explicit Iterator(typename Map::iterator at) : at_(at) {}
    T& operator*() const { return at_->second; }
    T* operator->() const { return &at_->second; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    typename Map::iterator at_;
  };

  /// `simulation` is the run's counter, which the descriptions of copies quote.
  EntityStore(Messages& msg, const int& simulation, const std::function<void()>& poll_interrupt)
      : msg_(msg), simulation_(simulation), poll_interrupt_(poll_interrupt) {}

  T* bsearch(int n_user) {
    const auto found = records_.find(n_user);
    return found == records_.end() ? nullptr : &found->second;
  }
  /// As `bsearch`, but a miss is reported as an error.
  T* search(int n_user);

  /// A record with the defaults of a new definition, in place of any of that number.
  T& init(int n_user, int n_user_end, Description description);
  /// The record of that number, created when absent, for the caller to overwrite.
  T& slot(int n_user);

  /// Makes `target` a copy of `source` under a new number. Neither need be in the store.
  void copy(const T& source, T& target, int n_user) const;
  T replicate(const T& source, int n_user) const;
  /// Stores a copy of a record under a number; a null source is an error.
  T* ptr_to_user(const T* source, int n_user);
  /// Stores a copy of record `from` as `to`; a missing source is an error.
  bool duplicate(int from, int to);
  /// As `duplicate`, but record `from` moves to `to` and is left with what `to` held, for the
  /// caller to overwrite; nothing is copied.
  bool shift(int from, int to);
  /// Duplicates record `first` to every further number up to `last`.
  void duplicate_range(int first, int last);
  /// Stores a copy of the record at a position under a number.
  T& copy_to_last(std::size_t position, int n_user);

  void remove(int n_user) { records_.erase(n_user); }
  void remove_at(std::size_t position);
  void clear() { records_.clear(); }

  // Storing a record does not disturb an iteration.
  Iterator begin() { return Iterator(records_.begin()); }
  Iterator end() { return Iterator(records_.end()); }
  std::size_t size() const { return records_.size(); }
  /// How many records have numbers from `first` to `last`.
  std::size_t count_in(int first, int last) const {
    if (last < first) return 0;
    return static_cast<std::size_t>(
        std::distance(records_.lower_bound(first), records_.upper_bound(last)));
  }
  bool empty() const { return records_.empty(); }

  struct CopyRequest {
    int n_user;
    int start;
    int end;
  };
  /// What COPY asked for, carried out when the simulation ends.
  std::vector<CopyRequest> copier;

 private:
  Messages& msg_;
  const int& simulation_;
  const std::function<void()>& poll_interrupt_;
  Map records_;
};

}  // namespace lumivo
