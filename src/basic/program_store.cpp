/*
 * Keeps the compiled lines sorted by number and chained through `next`, together with the
 * variables and loops of a run. Storing and deleting find their place by binary search and end in
 * `relink_before`, which mends the chain and raises the revision. Lines and variables are held by
 * pointer, so their addresses survive growth of the vectors.
 */
#include "basic/program_store.h"

#include <algorithm>
#include <iterator>

namespace lumivo {

BasicLine* BasicProgram::find_line(int number) const {
  const auto found = first_from(number);
  return found != lines_.end() && (*found)->number == number ? found->get() : nullptr;
}

void BasicProgram::store_line(BasicLine line, const BasicLine* executing) {
  loops.clear();
  data = {};
  delete_lines({line.number, line.number}, executing);
  // Needs at least one token. A line that holds just its end has done its work by deleting the old
  // one.
  if (line.tokens.front().code == BasicCode::end_of_line) return;
  line.next = line_after(line.number);
  const auto position = first_from(line.number);
  relink_before(lines_.insert(position, std::make_unique<BasicLine>(std::move(line))));
}

void BasicProgram::delete_lines(BasicRange range, const BasicLine* executing) {
  const auto first = lines_.begin() + (first_from(range.first) - lines_.cbegin());
  auto last = first;
  for (; last != lines_.end() && range.contains((*last)->number); ++last) {
    // These checks come before the move below, which leaves the slot null.
    forget_loops_in(last->get());
    if (data.line == last->get()) data = {};
    if (last->get() == executing) {
      // Nothing may lead back to the line that was retired before this one.
      loops.clear();
      data = {};
      retired_ = std::move(*last);
    }
  }
  relink_before(lines_.erase(first, last));
}

void BasicProgram::renumber(int start, int step) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // The caller ensures that the last number fits an int and that `step` is positive, which keeps
    // the lines sorted and the chain valid.
    lines_[i]->number = start + static_cast<int>(i) * step;
  }
  ++revision_;
}

void BasicProgram::clear(const BasicLine* executing) {
  delete_lines({}, executing);
  loops.clear();
  variable_index_.clear();
  variables_.clear();
  release_memory();
}

BasicVariable& BasicProgram::variable(std::string_view lower_case_name) {
  const auto found = variable_index_.find(lower_case_name);
  if (found != variable_index_.end()) return *found->second;
  BasicVariable& created =
      *variables_.emplace_back(std::make_unique<BasicVariable>(std::string(lower_case_name)));
  // The key views the stored name, not the argument, whose text may be gone after the call.
  variable_index_.emplace(created.name, &created);
  return created;
}

void BasicProgram::restart() {
  // Reset, not destroyed, because tokens point to these variables.
  for (const auto& variable : variables_) variable->reset();
  loops.clear();
  data = {};
  release_memory();
}

void BasicProgram::forget_loops_in(const BasicLine* line) {
  const auto returns_there = [&](const BasicLoop& loop) { return loop.home.line == line; };
  if (std::ranges::any_of(loops, returns_there)) loops.clear();
}

BasicProgram::Lines::const_iterator BasicProgram::first_from(int number) const {
  return std::ranges::lower_bound(lines_, number, {}, &BasicLine::number);
}

BasicLine* BasicProgram::line_after(int number) const {
  const auto found = std::ranges::upper_bound(lines_, number, {}, &BasicLine::number);
  return found == lines_.end() ? nullptr : found->get();
}

void BasicProgram::relink_before(Lines::const_iterator position) {
  if (position != lines_.begin()) {
    (*std::prev(position))->next = position == lines_.end() ? nullptr : position->get();
  }
  if (retired_) retired_->next = line_after(retired_->number);
  ++revision_;
}

}  // namespace lumivo
