#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace lumivo {

/// A scalar, or an array once it has been dimensioned. Cell 0 is the scalar; an array's elements
/// follow, the last subscript varying fastest.
struct BasicVariable {
  static constexpr int MAX_DIMS = 4;
  static constexpr std::size_t FIRST_ELEMENT = 1;
  static constexpr std::size_t LARGEST_KEPT = 20000;  // cells

  explicit BasicVariable(std::string lower_case_name)
      : name(std::move(lower_case_name)), is_string(name.ends_with('$')) {
    resize(FIRST_ELEMENT);
  }

  std::size_t cell_count() const { return is_string ? texts.size() : numbers.size(); }
  void resize(std::size_t cells) { is_string ? texts.resize(cells) : numbers.resize(cells); }

  /// Back to a scalar. A small array's storage stays, since every run will dimension it again.
  void undimension() {
    const bool was_large = cell_count() > LARGEST_KEPT;
    numdims = 0;
    current = 0;
    resize(FIRST_ELEMENT);
    if (was_large) is_string ? texts.shrink_to_fit() : numbers.shrink_to_fit();
  }

  /// Back to a scalar that holds 0 or the empty text.
  void reset() {
    if (numdims > 0) undimension();
    if (is_string) {
      texts.front().clear();
    } else {
      numbers.front() = 0;
    }
  }

  std::string name;
  bool is_string;
  int numdims = 0;
  std::array<int, MAX_DIMS> dims{};  // upper bound plus one
  std::size_t current = 0;           // the cell of the latest reference
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

/// A scalar or one element. It is held by position, because SYS can dimension an array anew between
/// a reference and the store that it was made for.
struct BasicCell {
  BasicVariable* variable = nullptr;
  std::size_t index = 0;
};

}  // namespace lumivo
