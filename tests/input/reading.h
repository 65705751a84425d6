#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/read_input.h"
#include "support/capture.h"
#include "support/files.h"

namespace lumivo::testing {

/// A store that keyword text is read into, with nothing tidied or calculated.
class Reading : public Store {
 public:
  Reading() : Store(true) {}

  /// One pass over a text as a file holds it.
  std::optional<KeywordCounts> try_read(const std::string& text,
                                        InputText kind = InputText::problem) {
    StreamLineSource source(characters_of(text));
    return read_input(*this, source, kind);
  }

  /// The same, but an error fails the test.
  void read(const std::string& text) {
    try_read(text);
    EXPECT_EQ(out.errors(), "") << text;
  }

  /// One pass over lines as R hands them over.
  void read_lines(const std::vector<std::string_view>& lines) {
    VectorLineSource source(lines);
    read_input(*this, source, InputText::problem);
  }

  Capture out{msg};
};

/// A text, and a message that reading it gives.
struct Mistake {
  std::string text;
  std::string message;
};

inline void expect_errors(const std::string& start, const std::vector<Mistake>& mistakes) {
  for (const auto& [text, message] : mistakes) {
    Reading reading;
    reading.try_read(start + text);
    EXPECT_THAT(reading.out.errors(), ::testing::HasSubstr(message)) << text;
    EXPECT_GT(reading.msg.input_error, 0) << text;
  }
}

using Terms = std::vector<std::pair<std::string, double>>;

inline Terms terms_of(const EltList& list) {
  Terms terms;
  for (const EltCoef& entry : list) terms.emplace_back(entry.element->name.str(), entry.coef);
  return terms;
}

/// Of reaction tokens or of reactants.
template <class T>
Terms terms_of(const std::vector<T>& list) {
  Terms terms;
  for (const T& entry : list) terms.emplace_back(entry.name.str(), entry.coef);
  return terms;
}

template <class T>
std::vector<std::string> names_of(const std::vector<T>& list) {
  std::vector<std::string> names;
  for (const T& entry : list) names.push_back(entry.name.str());
  return names;
}

}  // namespace lumivo::testing
