#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivo {

constexpr std::uint32_t hash_text(std::string_view key) {
  std::uint32_t h = 0;
  for (const char c : key) h = (h * 37U) ^ (static_cast<unsigned char>(c) - 32U);
  return h % 1048583U;
}

/// A table from text to T that grows by linear hashing (Larson 1988): one bucket is split at a
/// time, so it is never rebuilt and entries never move. The key texts stay with the caller and must
/// outlive the table.
template <class T>
class HashTable {
 public:
  explicit HashTable(int expected_keys = 0) {
    while (std::cmp_less(maxp_, expected_keys)) maxp_ *= 2;
    buckets_.resize(maxp_);
  }
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;

  T* find(std::string_view key) const {
    for (Entry* entry = buckets_[address(key)]; entry; entry = entry->next) {
      if (entry->key == key) return &entry->data;
    }
    return nullptr;
  }

  /// Enters a missing key; the data of a key that is already there stays as it is.
  T& enter(std::string_view key, T data) {
    Entry** link = &buckets_[address(key)];
    for (; *link; link = &(*link)->next) {
      if ((*link)->key == key) return (*link)->data;
    }
    Entry& entry = entries_.emplace_back(Entry{key, std::move(data), nullptr});
    *link = &entry;
    // One bucket more whenever the keys per bucket exceed the load, so that chains stay short
    // however many keys come.
    if (key_count() / bucket_count() > MAX_LOAD) split_bucket();
    return entry.data;
  }

  std::size_t key_count() const { return entries_.size(); }
  std::size_t bucket_count() const { return buckets_.size(); }

 private:
  static constexpr std::size_t MIN_BUCKETS = 256;
  static constexpr std::size_t MAX_LOAD = 5;

  struct Entry {
    std::string_view key;
    T data;
    Entry* next;
  };

  std::size_t address(std::string_view key) const {
    const std::size_t h = hash_text(key);
    const std::size_t bucket = h & (maxp_ - 1);
    return bucket < split_ ? h & (2 * maxp_ - 1) : bucket;
  }

  void split_bucket() {
    const std::size_t old_bucket = split_;
    buckets_.push_back(nullptr);
    if (++split_ == maxp_) {
      maxp_ *= 2;
      split_ = 0;
    }

    Entry** moved = &buckets_.back();
    for (Entry** link = &buckets_[old_bucket]; *link;) {
      Entry* entry = *link;
      if (address(entry->key) == old_bucket) {
        link = &entry->next;
      } else {
        *link = std::exchange(entry->next, nullptr);
        *moved = entry;
        moved = &entry->next;
      }
    }
  }

  std::size_t split_ = 0;           // next bucket to split
  std::size_t maxp_ = MIN_BUCKETS;  // buckets before the current doubling
  std::vector<Entry*> buckets_;
  std::deque<Entry> entries_;
};

}  // namespace lumivo
