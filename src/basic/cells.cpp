/*
 * Turns the variables and array elements that a BASIC program names into cells, and stores numbers
 * and texts there while booking the memory they take. A cell is a variable with an index, not an
 * address: an assignment finds its target before it evaluates the right side, which may
 * redimension that very array, so the index is checked again at the store. Changes of array size
 * and text capacity are booked against one limit for the whole run.
 */
#include "basic/cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basic/expression.h"

namespace lumivo {
namespace {

constexpr int AUTOMATIC_COUNT = 11;
/// What the arrays and texts of all programs of a run may take, so that a mistake cannot exhaust
/// the host.
constexpr double MAX_BYTES = 128e6;
constexpr long BYTES_PER_UNIT_OF_WORK = 1024;

using Counts = std::array<int, BasicVariable::MAX_DIMS>;

[[noreturn]] void bad_subscript(BasicMachine& m) { m.error("Bad subscript"); }

// `bytes` is negative when a variable shrinks, which gives memory back, but the work counted is
// the size of the change either way. A change of 8000 bytes counts 7 units, one below 1024 bytes
// none.
void take_memory(BasicMachine& m, double bytes) {
  basic_check_memory(m, bytes);
  m.program->take_memory(static_cast<std::ptrdiff_t>(bytes));
  m.count_work(static_cast<long>(std::abs(bytes)) / BYTES_PER_UNIT_OF_WORK);
}

double bytes_of_elements(const BasicVariable& variable) {
  const std::size_t elements = variable.cell_count() - BasicVariable::FIRST_ELEMENT;
  std::size_t bytes = elements * (variable.is_string ? sizeof(std::string) : sizeof(double));
  for (std::size_t i = BasicVariable::FIRST_ELEMENT; i < variable.texts.size(); ++i) {
    // A short text lies inside the string object, whose size is already counted, so only capacity
    // beyond that of an empty string is added.
    bytes += variable.texts[i].capacity() - std::string().capacity();
  }
  return static_cast<double>(bytes);
}

/// Counts the subscripts after the bracket at the cursor, without evaluating them.
int count_subscripts(BasicMachine& m) {
  // Only commas at depth 1 separate subscripts: A(B(1,2),3) counts 2, as the comma within B( ) is
  // at depth 2. The loop moves a pointer of its own, so the cursor stays at the bracket for the
  // evaluation that follows.
  int count = 1;
  int depth = 0;
  for (const BasicToken* token = m.token; token->code != BasicCode::end_of_line; ++token) {
    if (token->code == BasicCode::open) ++depth;
    if (token->code == BasicCode::close && --depth == 0) return count;
    if (token->code == BasicCode::comma && depth == 1) ++count;
    if (count > BasicVariable::MAX_DIMS) bad_subscript(m);
  }
  m.syntax_error(": parenthesis missing");
}

int eval_subscript(BasicMachine& m, int count) {
  const double subscript = std::floor(basic_eval_number(m) + 0.5);
  // Subscripts are rounded to the nearest integer, halves upward: 2.5 becomes 3 and -0.4 becomes
  // 0. The test is written as a negation so that NaN, which fails every comparison, is refused
  // too.
  if (!(subscript >= 0 && subscript < count)) bad_subscript(m);
  return static_cast<int>(subscript);
}

void check_still_there(BasicMachine& m, BasicCell cell) {
  if (cell.index >= cell.variable->cell_count()) bad_subscript(m);
}

BasicCell element_ref(BasicMachine& m, BasicVariable& variable) {
  if (variable.numdims == 0) {
    Counts counts;
    counts.fill(AUTOMATIC_COUNT);
    basic_dimension(m, variable, std::span(counts).first(count_subscripts(m)));
  }
  m.expect(BasicCode::open);
  std::size_t offset = 0;
  for (int k = 0; k < variable.numdims; ++k) {
    if (k > 0) m.expect(BasicCode::comma);
    const int count = variable.dims[k];
    // The last subscript varies fastest: with 11 elements in each of two dimensions, (2,3) gives 2
    // * 11 + 3 = 25.
    offset = offset * count + eval_subscript(m, count);
  }
  m.expect(BasicCode::close);

  const BasicCell cell{&variable, BasicVariable::FIRST_ELEMENT + offset};
  // A subscript may itself contain a SYS call that redimensions this variable, so the offset is
  // checked against the size that the variable has now.
  check_still_there(m, cell);
  variable.current = cell.index;
  return cell;
}

void dim_one(BasicMachine& m) {
  if (!m.at(BasicCode::variable)) m.syntax_error(": error in DIM command");
  BasicVariable& variable = *m.token++->variable;
  // An array that got its automatic dimensions by being used counts as dimensioned, so a DIM after
  // the first use fails here.
  if (variable.numdims > 0) m.error("Array already dimensioned before");
  m.expect(BasicCode::open);
  Counts counts{};
  int numdims = 0;
  while (true) {
    // The limit keeps the bound below the largest int, so that adding 1 for element 0 cannot
    // overflow.
    const int bound = eval_subscript(m, std::numeric_limits<int>::max());
    if (numdims == BasicVariable::MAX_DIMS) bad_subscript(m);
    counts[numdims++] = bound + 1;
    if (m.accept(BasicCode::close)) break;
    m.expect(BasicCode::comma);
  }
  basic_dimension(m, variable, std::span(counts).first(numdims));
}

}  // namespace

void basic_check_memory(BasicMachine& m, double bytes) {
  // The requests of CHANGE_SURF are kept until the column has applied them, which may be never.
  const double requests =
      static_cast<double>(m.sys.column.change_surf.size() * sizeof(ChangeSurfRequest));
  // The sum is made in doubles, so even an absurdly large request compares correctly instead of
  // wrapping around.
  if (static_cast<double>(m.program->memory_taken()) + requests + bytes > MAX_BYTES) {
    m.error("Arrays and strings take too much memory");
  }
}

void basic_take_lasting_memory(BasicMachine& m, double bytes) {
  basic_check_memory(m, bytes);
  m.program->take_lasting_memory(static_cast<std::ptrdiff_t>(bytes));
  m.count_work(static_cast<long>(bytes) / BYTES_PER_UNIT_OF_WORK);
}

BasicCell basic_variable_ref(BasicMachine& m) {
  if (!m.at(BasicCode::variable)) m.syntax_error(": can't find variable");
  BasicVariable& variable = *m.token++->variable;
  if (m.at(BasicCode::open)) return element_ref(m, variable);
  // The name of an array without subscripts is no cell, so it is refused in expressions and as a
  // target.
  if (variable.numdims > 0) bad_subscript(m);
  return {&variable};
}

double& basic_number_cell(BasicMachine& m, BasicCell cell) {
  check_still_there(m, cell);
  return cell.variable->numbers[cell.index];
}

void basic_store_text(BasicMachine& m, BasicCell cell, std::string text) {
  check_still_there(m, cell);
  std::string& stored = cell.variable->texts[cell.index];
  const auto capacity_before = static_cast<double>(stored.capacity());
  stored = std::move(text);
  // Booked after the move, since the capacity that the stored text ends up with is known only
  // then.
  take_memory(m, static_cast<double>(stored.capacity()) - capacity_before);
}

void basic_eval_into(BasicMachine& m, BasicCell cell) {
  if (cell.variable->is_string) {
    basic_store_text(m, cell, basic_eval_text(m));
  } else {
    // The number is computed before the reference is taken: the evaluation may resize the vector
    // that the reference would point into.
    const double number = basic_eval_number(m);
    basic_number_cell(m, cell) = number;
  }
}

void basic_assign(BasicMachine& m) {
  const BasicCell target = basic_variable_ref(m);
  m.expect(BasicCode::equal);
  basic_eval_into(m, target);
}

void basic_dim(BasicMachine& m) {
  for (dim_one(m); !m.at_statement_end(); dim_one(m)) m.expect(BasicCode::comma);
}

void basic_dimension(BasicMachine& m, BasicVariable& variable, std::span<const int> counts) {
  double elements = 1;  // a product of four ints may overflow any integer type
  for (const int count : counts) elements *= count;
  const double cell_size = variable.is_string ? sizeof(std::string) : sizeof(double);
  // Only the difference from the present elements is booked: going from 11 to 101 numbers takes
  // 808 - 88 = 720 bytes. This comes before any change, so a refused size leaves the variable as
  // it was.
  take_memory(m, elements * cell_size - bytes_of_elements(variable));

  variable.undimension();
  variable.resize(BasicVariable::FIRST_ELEMENT + static_cast<std::size_t>(elements));
  variable.numdims = static_cast<int>(counts.size());
  std::ranges::copy(counts, variable.dims.begin());
}

}  // namespace lumivo
