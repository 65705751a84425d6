/*
 * Answers the BASIC functions that query the solved chemistry, gathered in one table of names and
 * handlers. A handler reads its arguments at the cursor, turns a name into a record or a list of
 * matches, and passes that to a query of the solver. What a literal name stands for is remembered
 * along with the revision of the database or model it was found in, so a program that runs many
 * times need not search each time. Names computed at run time have no token to remember anything
 * in and are looked up on each call.
 */
#include "basic/calculated_values.h"
#include "basic/cells.h"
#include "basic/expression.h"
#include "solver/formula_match.h"
#include "solver/solver.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

const Phase* phase_named(const Database& db, const BasicName& name) {
  const auto find = [&](std::string_view text) { return db.phase_bsearch(text); };
  return name.resolve<const Phase*>(db.revision, find);
}

// The query is a template argument, not a captured value, so each instance is a plain function
// that can stand in the table below. The same holds for the other templates here.
template <auto QUERY>
double of_species(BasicMachine& m) {
  const auto find = [&](std::string_view text) { return m.sys.db.s_search(text); };
  return QUERY(m.sys, basic_name_factor(m).resolve<const Species*>(m.sys.db.revision, find));
}

// Picks, from a set of overloads, the query that takes the record.
using SpeciesQuery = double (*)(const System&, const Species*);

template <auto QUERY>
double of_phase(BasicMachine& m) {
  return QUERY(m.sys, phase_named(m.sys.db, basic_name_factor(m)));
}

// The text goes along with the record, because a null record could not tell which phase was asked
// for.
template <auto QUERY>
double saturation(BasicMachine& m) {
  const BasicName name = basic_name_factor(m);
  return QUERY(m.sys.msg, phase_named(m.sys.db, name), name.text());
}

template <auto QUERY>
double of_name(BasicMachine& m) {
  return QUERY(m.sys, basic_name_factor(m).text());
}

double named_log_k(BasicMachine& m) {
  const Database& db = m.sys.db;
  const auto find = [&](std::string_view text) { return db.logk_search(text); };
  return calc_logk_n(m.sys, basic_name_factor(m).resolve<const NamedLogk*>(db.revision, find));
}

double dissolved_total(BasicMachine& m) {
  const Database& db = m.sys.db;
  // What a total refers to depends on the database alone, so it is remembered by the database's
  // revision. The lookups below that go through the model use the model's revision instead.
  const auto find = [&](std::string_view text) { return total_source(db, text); };
  return total(m.sys, basic_name_factor(m).resolve<TotalSource>(db.revision, find));
}

/// "(name [, name])"
struct NamePair {
  // Reads the whole argument list and leaves the cursor behind the closing bracket. A second name
  // that is left out stays distinct from one that is given but empty.
  explicit NamePair(BasicMachine& m) {
    m.expect(BasicCode::open);
    first = basic_name_factor(m);
    if (m.accept(BasicCode::comma)) second = basic_name_factor(m);
    m.expect(BasicCode::close);
  }

  OptionalName second_text() const { return second ? OptionalName(second->text()) : std::nullopt; }

  BasicName first;
  std::optional<BasicName> second;
};

template <auto QUERY>
double of_name_pair(BasicMachine& m) {
  const NamePair names(m);
  return QUERY(m.sys, names.first.text(), names.second_text());
}

double surface_total(BasicMachine& m) {
  const NamePair names(m);
  BasicToken* literal = names.first.literal;
  // The remembered shares depend on both names but are kept in the token of the first. If the
  // second were computed at run time, a change in its text would go unnoticed, so both must be
  // literals.
  if (!literal || (names.second && !names.second->literal)) {
    return surf_total(m.sys, names.first.text(), names.second_text());
  }
  const auto find = [&] { return surface_shares(m.sys, names.first.text(), names.second_text()); };
  return surf_total(m.sys, literal->remembered<SurfaceShares>(m.sys.model.revision, find));
}

double diff_layer_quantity(BasicMachine& m) {
  const NamePair names(m);
  // Only the first name goes into what is remembered; the second is applied on each call and may
  // therefore change freely.
  BasicToken* literal = names.first.literal;
  if (!literal) return diff_layer_total(m.sys, names.first.text(), names.second_text());
  const auto find = [&] { return diff_layer_source(m.sys, names.first.text()); };
  return diff_layer_total(m.sys, literal->remembered<DiffLayerSource>(m.sys.model.revision, find),
                          names.second_text());
}

double sum_of_species(BasicMachine& m) {
  const NamePair names(m);
  const auto find = [&] {
    // Counted inside the search, so the work is charged when the species are really scanned and
    // not when a remembered list is summed.
    m.count_work(isize(m.sys.model.s_x));
    return matching_species(m.sys, names.first.text());
  };
  BasicToken* literal = names.first.literal;
  if (!literal) return sum_moles(find(), names.second_text());
  return sum_moles(literal->remembered<std::vector<const Species*>>(m.sys.model.revision, find),
                   names.second_text());
}

double calculated_value(BasicMachine& m) {
  m.expect(BasicCode::open);
  const BasicName name = basic_name_factor(m);
  m.expect(BasicCode::close);
  const Database& db = m.sys.db;
  const auto find = [&](std::string_view text) { return db.calculate_value.search(text); };
  // Only the record is remembered. Its value is read anew on each call, since `calculate_values`
  // resets and refills it.
  return get_calculate_value(m.sys.msg, name.resolve<const CalculateValue*>(db.revision, find),
                             name.text());
}

enum class Holds { numbers, texts };

// Takes the next argument as a variable to be filled, not as an expression: its type must match
// what will be stored, and the cursor moves past the bare name.
BasicVariable& read_receiver(BasicMachine& m, Holds holds, std::string_view error_detail) {
  m.expect(BasicCode::comma);
  if (!m.at(BasicCode::variable) || m.token->variable->is_string != (holds == Holds::texts)) {
    m.syntax_error(error_detail);
  }
  return *m.token++->variable;
}

/// What a request of SYS stands for: for a literal, found once per model.
const SystemTotalSource& source_of_request(BasicMachine& m, const BasicName& request) {
  // A computed request is worked out in a buffer of the machine, so the reference returned holds
  // only until the next such request overwrites it.
  if (!request.literal) {
    system_total_source(m.sys, request.text(), m.system_source);
    return m.system_source;
  }
  const auto find = [&] {
    SystemTotalSource source;
    system_total_source(m.sys, request.text(), source);
    return source;
  };
  return request.literal->remembered<SystemTotalSource>(m.sys.model.revision, find);
}

// SYS with four receivers: the number of rows, then their names, kinds and amounts. All receivers
// are read before anything is calculated, so a malformed call leaves the variables untouched.
double system_total_with_lists(BasicMachine& m, const BasicName& request) {
  BasicVariable& count = read_receiver(m, Holds::numbers, ": can't find variable");
  BasicVariable& names = read_receiver(m, Holds::texts, ": can't find name of species");
  BasicVariable& kinds = read_receiver(m, Holds::texts, ": can't find type of species");
  BasicVariable& amounts = read_receiver(m, Holds::numbers, ": can't find moles of species");
  m.expect(BasicCode::close);

  const double sum = system_total(m.sys, source_of_request(m, request), &m.system_rows);
  count.numbers[count.current] = isize(m.system_rows);
  for (BasicVariable* list : {&names, &kinds, &amounts}) {
    // The lists are replaced whatever their earlier dimensions. Three rows give four elements, 0
    // to 3, with the rows in 1 to 3, so a program can loop from 1 to the count.
    basic_dimension(m, *list, std::array{isize(m.system_rows) + 1});
  }
  std::size_t cell = BasicVariable::FIRST_ELEMENT;  // element 0 stays empty
  for (const SystemRow& row : m.system_rows) {
    ++cell;
    // Texts go through the store that books their capacity; the amounts need no more booking,
    // because `basic_dimension` has already counted them.
    basic_store_text(m, {&names, cell}, std::string(row.name));
    basic_store_text(m, {&kinds, cell}, std::string(row.kind));
    amounts.numbers[cell] = row.amount;
  }
  return sum;
}

double total_of_system(BasicMachine& m) {
  m.expect(BasicCode::open);
  const BasicName request = basic_name_factor(m);
  // The comma decides the form: without it no rows are collected and only the sum is answered.
  if (m.at(BasicCode::comma)) return system_total_with_lists(m, request);
  m.expect(BasicCode::close);
  return system_total(m.sys, source_of_request(m, request), nullptr);
}

// Alkalinity per mass of water: a total of 0.004 in a mass of 2 gives 0.002.
double alkalinity(const Model& model) { return model.total_alkalinity / model.mass_water_aq_x; }

double osmotic_coefficient(const System& sys) {
  // Without an active brine model the answer is 0, whatever COSMOT holds.
  return sys.db.brine.active() ? sys.model.COSMOT : 0;
}

using M = BasicMachine&;

// Handlers named here parse their own arguments, whereas the lambdas never touch the cursor, so
// their functions take none. No lambda captures anything, which lets them stand in a constant
// table beside the plain functions.
constexpr BasicKeyword FUNCTIONS[] = {
    number_function("act", of_species<activity>),
    number_function("mol", of_species<SpeciesQuery{molality}>),
    number_function("la", of_species<SpeciesQuery{log_activity}>),
    number_function("lm", of_species<log_molality>),
    number_function("gamma", of_species<activity_coefficient>),
    number_function("lg", of_species<log_activity_coefficient>),
    number_function("lk_species", of_species<calc_logk_s>),
    number_function("lk_phase", of_phase<calc_logk_p>),
    number_function("lk_named", named_log_k),
    number_function("sr", saturation<saturation_ratio>),
    number_function("si", saturation<saturation_index>),
    number_function("tot", dissolved_total),
    number_function("equi", of_phase<equi_phase>),
    number_function("gas", of_phase<find_gas_comp>),
    number_function("s_s", of_phase<find_s_s_comp>),
    number_function("kin", of_name<kinetics_moles>),
    number_function("misc1", of_name<find_misc1>),
    number_function("misc2", of_name<find_misc2>),

    number_function("edl", diff_layer_quantity),
    number_function("surf", surface_total),
    number_function("sum_species", sum_of_species),
    number_function("sum_gas", of_name_pair<sum_match_gases>),
    number_function("sum_s_s", of_name_pair<sum_match_s_s>),
    number_function("calc_value", calculated_value),
    number_function("sys", total_of_system),

    number_function("tc", [](M m) { return m.sys.model.tc_x; }),
    number_function("tk", [](M m) { return m.sys.model.tc_x + ZERO_CELSIUS; }),
    number_function("mu", [](M m) { return m.sys.model.mu_x; }),
    number_function("alk", [](M m) { return alkalinity(m.sys.model); }),
    number_function("charge_balance", [](M m) { return m.sys.model.cb_x; }),
    number_function("percent_error", [](M m) { return m.sys.model.percent_error(); }),
    number_function("osmotic", [](M m) { return osmotic_coefficient(m.sys); }),
    number_function("sc", [](M m) { return calc_SC(m.sys); }),
    number_function("rho", [](M m) { return calc_dens(m.sys); }),
};

}  // namespace

BasicKeywords chemistry_functions() { return FUNCTIONS; }

}  // namespace lumivo
