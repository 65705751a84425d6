#pragma once

#include <span>
#include <string_view>

#include "basic/token.h"
#include "basic/value.h"
#include "util/hash_table.h"

namespace lumivo {

struct BasicMachine;

/// A word or a symbol of the language. Its action starts with the cursor just after it.
struct BasicKeyword {
  std::string_view name;  // in lower case
  BasicCode code;
  void (*execute)(BasicMachine&) = nullptr;      // of a statement
  double (*number)(BasicMachine&) = nullptr;     // of a function that gives a number
  BasicValue (*value)(BasicMachine&) = nullptr;  // of one that may give a text
};

constexpr BasicKeyword number_function(std::string_view name, double (*number)(BasicMachine&)) {
  return {.name = name, .code = BasicCode::function, .number = number};
}

constexpr BasicKeyword value_function(std::string_view name, BasicValue (*value)(BasicMachine&)) {
  return {.name = name, .code = BasicCode::function, .value = value};
}

// Each table stands in the file that holds its actions.
using BasicKeywords = std::span<const BasicKeyword>;
BasicKeywords control_statements();
BasicKeywords data_statements();
BasicKeywords result_statements();
BasicKeywords program_commands();
BasicKeywords standard_functions();
BasicKeywords chemistry_functions();
BasicKeywords context_functions();

/// Every keyword, by name.
class BasicCommandHash {
 public:
  BasicCommandHash();

  /// Null for a name that is free to be a variable's.
  const BasicKeyword* find(std::string_view lower_case_name) const;

 private:
  HashTable<const BasicKeyword*> table_;
};

/// What a message calls a token that is missing.
std::string_view basic_code_name(BasicCode code);

}  // namespace lumivo
