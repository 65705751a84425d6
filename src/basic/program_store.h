#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basic/token.h"
#include "basic/variable.h"

namespace lumivo {

struct BasicLine {
  BasicPosition start() { return {this, tokens.data()}; }

  int number = 0;
  BasicTokens tokens;
  std::string text;  // as entered, after the number; for messages
  BasicLine* next = nullptr;
};

enum class BasicLoopKind { for_loop, while_loop, gosub };

/// An open loop or subroutine call.
struct BasicLoop {
  BasicLoopKind kind = BasicLoopKind::gosub;
  BasicPosition home;  // where the body, the condition or the caller resumes
  BasicCell counter;
  double limit = 0;
  double step = 0;
};

/// Line numbers, both ends included.
struct BasicRange {
  bool contains(int number) const { return number >= first && number <= last; }

  int first = 0;
  int last = std::numeric_limits<int>::max();
};

/// What the arrays and texts of all the programs of a run take, in bytes, with the values that
/// they have PUT and the names that they have made. A program keeps its arrays until it runs again,
/// so one program's share alone would let many programs exhaust the host.
struct BasicMemory {
  std::ptrdiff_t bytes_taken = 0;
};

/// A compiled program with its variables, its open loops and its place in the DATA. A program may
/// edit itself as it runs, so an edit is told which line is `executing` and keeps that one alive.
class BasicProgram {
 public:
  explicit BasicProgram(BasicMemory& account) : account_(&account) {}
  BasicProgram(const BasicProgram&) = delete;
  BasicProgram& operator=(const BasicProgram&) = delete;
  ~BasicProgram() { release_memory(); }

  std::span<const std::unique_ptr<BasicLine>> lines() const { return lines_; }
  BasicLine* first_line() const { return lines_.empty() ? nullptr : lines_.front().get(); }
  BasicLine* find_line(int number) const;
  /// Raised by every edit; positions that were found before it are stale.
  int revision() const { return revision_; }

  /// Puts a line in place of any of its number. A line without tokens only deletes.
  void store_line(BasicLine line, const BasicLine* executing);
  void delete_lines(BasicRange range, const BasicLine* executing);
  /// Numbers the lines anew, which must keep their order.
  void renumber(int start, int step);
  /// Forgets all lines and variables.
  void clear(const BasicLine* executing);

  /// The variable of that name, created when absent.
  BasicVariable& variable(std::string_view lower_case_name);

  /// Clears all that a run leaves behind.
  void restart();
  /// Drops the open loops if one of them goes back to a line that is about to vanish.
  void forget_loops_in(const BasicLine* line);

  /// The bytes that the run's programs take together.
  std::ptrdiff_t memory_taken() const { return account_->bytes_taken; }
  /// Books a change in the size of this program's arrays and texts, in bytes.
  void take_memory(std::ptrdiff_t bytes) {
    bytes_taken_ += bytes;
    account_->bytes_taken += bytes;
  }
  /// Books what the program leaves in the run's stores, which stays when it runs again or is
  /// replaced.
  void take_lasting_memory(std::ptrdiff_t bytes) { account_->bytes_taken += bytes; }

  std::vector<BasicLoop> loops;
  BasicPosition data;  // without a line, READ starts at the top

 private:
  using Lines = std::vector<std::unique_ptr<BasicLine>>;

  Lines::const_iterator first_from(int number) const;
  BasicLine* line_after(int number) const;
  void relink_before(Lines::const_iterator position);
  void release_memory() { take_memory(-bytes_taken_); }

  Lines lines_;                         // by rising number
  std::unique_ptr<BasicLine> retired_;  // taken out while it was executing
  int revision_ = 0;
  std::vector<std::unique_ptr<BasicVariable>> variables_;
  std::unordered_map<std::string_view, BasicVariable*> variable_index_;
  BasicMemory* account_;
  std::ptrdiff_t bytes_taken_ = 0;  // by the arrays and texts of this program's run
};

}  // namespace lumivo
