#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "util/hash_table.h"

namespace lumivo {

/// An interned text. Equal texts of one run are the same pointer, so a copy or a comparison costs
/// one word. The default value is "no name", which reads as the empty text.
class Name {
 public:
  Name() = default;

  explicit operator bool() const { return text_ != nullptr; }
  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  operator std::string_view() const { return view(); }
  const char* c_str() const { return text_ ? text_->c_str() : ""; }
  std::string str() const { return std::string(view()); }

  friend bool operator==(Name a, Name b) { return a.text_ == b.text_; }
  friend bool operator==(Name a, std::string_view b) { return a.view() == b; }

 private:
  friend class Names;
  friend struct std::hash<Name>;
  explicit Name(const std::string* text) : text_(text) {}

  const std::string* text_ = nullptr;
};

/// The run's string table. Names stay valid as long as the table lives.
class Names {
 public:
  Name string_hsave(std::string_view text);
  /// How many texts the table holds.
  std::size_t size() const { return texts_.size(); }

 private:
  static constexpr int EXPECTED_STRINGS = 3000;

  std::deque<std::string> texts_;
  HashTable<Name> table_{EXPECTED_STRINGS};
};

}  // namespace lumivo

template <>
struct std::hash<lumivo::Name> {
  std::size_t operator()(lumivo::Name name) const { return std::hash<const void*>()(name.text_); }
};
