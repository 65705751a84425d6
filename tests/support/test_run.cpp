/*
 * Drives a whole run from strings: the constructor reads a database, `try_simulate` runs a problem
 * and returns its error count, and `simulate` turns errors into an exception that carries the
 * captured text. Results are then read back either from the captured selected output or from the
 * stored solutions.
 */
#include "support/test_run.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "support/files.h"

namespace lumivo::testing {
namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  // Splits at tabs only, so headings may contain spaces. A tab at the end of the line adds no
  // empty field.
  for (std::string field; std::getline(stream, field, '\t');) {
    fields.emplace_back(string_trim(field));
  }
  return fields;
}

}  // namespace

TestRun::TestRun(const std::string& database, bool fileprint) : Run(fileprint) {
  StreamLineSource source(characters_of(test_data(database)));
  // `out` is already listening here, because members are initialized before the constructor's body
  // runs.
  if (stage([&] { read_database(source); }) != 0) throw std::runtime_error(out.errors());
}

int TestRun::try_simulate(const std::string& problem) {
  StreamLineSource source(characters_of(problem));
  return stage([&] { run_simulations(source); });
}

void TestRun::simulate(const std::string& problem) {
  if (try_simulate(problem) != 0) throw std::runtime_error(out.errors());
}

std::vector<double> TestRun::selected(const std::string& heading) {
  std::istringstream text(out.text(OutputKind::selected_output));
  std::string line;
  std::getline(text, line);
  const std::vector<std::string> headings = fields_of(line);
  const auto found = std::ranges::find(headings, heading);
  if (found == headings.end()) throw std::runtime_error("no column " + heading);
  const auto position = static_cast<std::size_t>(found - headings.begin());

  std::vector<double> values;
  while (std::getline(text, line)) {
    const std::vector<std::string> row = fields_of(line);
    // Rows that are too short or hold no number in this column, such as a repeated heading line,
    // are skipped, so the result can have fewer values than there are lines.
    if (position >= row.size()) continue;
    if (const auto value = to_double(row[position])) values.push_back(*value);
  }
  return values;
}

double TestRun::moles_in_solution(int n_user, const std::string& element) {
  const Solution* solution = entities.solution.bsearch(n_user);
  if (!solution) throw std::runtime_error("no solution " + std::to_string(n_user));
  if (element == "H") return solution->total_h;
  if (element == "O") return solution->total_o;
  double moles = 0;
  for (const Conc& conc : solution->totals) {
    const std::string_view name = conc.description;
    // Cuts the name at its parenthesis, so Fe(2) and Fe(3) both count for Fe. An element that the
    // solution lacks gives 0.
    if (name.substr(0, name.find('(')) == element) moles += conc.moles;
  }
  return moles;
}

}  // namespace lumivo::testing
