#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace lumivo {

/// A text that would grow beyond this many characters is an error.
constexpr std::size_t BASIC_MAX_TEXT = 65535;

/// The result of an expression: a number or a text.
struct BasicValue {
  explicit BasicValue(double x) : number(x) {}
  explicit BasicValue(std::string characters) : is_string(true), text(std::move(characters)) {}

  bool is_string = false;
  double number = 0;
  std::string text;
};

}  // namespace lumivo
