#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "basic/calculator.h"
#include "support/capture.h"

namespace lumivo::testing {

/// An interpreter without chemistry. Programs are written with ';' between their lines.
class BasicBench : public Calculator {
 public:
  BasicBench() : Calculator(true) {
    hooks.punch_item = [this](const PunchValue& item) {
      if (!punched.empty()) punched += ' ';
      const double* number = std::get_if<double>(&item);
      punched += number ? sformat("%.17g", *number) : sformat("<%s>", std::get<1>(item));
    };
  }

  bool try_run(const std::string& text) {
    program.redefine();
    program.append_line(text);
    return run_again();
  }

  bool run_again() {
    punched.clear();
    out.clear();
    return basic.run(program);
  }

  /// What a program punches, texts in angle brackets, or else its errors.
  std::string result_of(const std::string& text) { return try_run(text) ? punched : out.errors(); }

  Capture out{msg};
  Program program;
  std::string punched;
};

struct BasicCase {
  std::string text;
  std::string expected;
};

inline void expect_results(std::initializer_list<BasicCase> cases) {
  for (const BasicCase& c : cases) EXPECT_EQ(BasicBench().result_of(c.text), c.expected) << c.text;
}

}  // namespace lumivo::testing
