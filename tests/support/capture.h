#pragma once

#include <map>
#include <string>
#include <string_view>

#include "util/messages.h"

namespace lumivo::testing {

/// Collects a run's text in memory, by kind. Errors and warnings are one to a line.
class Capture : public OutputCallback {
 public:
  explicit Capture(Messages& msg) { msg.add_output_callback(this); }

  bool wants(OutputKind /*kind*/) const override { return true; }
  void write(OutputKind kind, std::string_view text, bool /*stop*/) override {
    texts_[kind] += text;
    if (kind == OutputKind::error || kind == OutputKind::warning) texts_[kind] += '\n';
  }
  bool rewind(OutputKind kind) override {
    texts_[kind].clear();
    return true;
  }

  const std::string& text(OutputKind kind) { return texts_[kind]; }
  const std::string& errors() { return text(OutputKind::error); }
  const std::string& warnings() { return text(OutputKind::warning); }
  const std::string& report() { return text(OutputKind::report); }
  void clear() { texts_.clear(); }

 private:
  std::map<OutputKind, std::string> texts_;
};

}  // namespace lumivo::testing
