#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reaction/reactor.h"
#include "util/numbers.h"

// An inverse problem: the final water is a mixture of the initial ones plus transfers of phases,
// after each analysis is adjusted within its uncertainty.
namespace lumivo {

/// A mass number with an element or a valence state.
struct IsotopeKey {
  double number = 0;
  Master* master = nullptr;

  bool matches(const Isotope& entry) const {
    return entry.master == master && entry.isotope_number == number;
  }
  /// Whether the entry is of this element, in whichever valence state.
  bool covers(const Isotope& entry) const {
    return entry.primary == master && entry.isotope_number == number;
  }
  /// "13C(4)"
  std::string label() const;
};

/// The position of the key that an entry matches, or -1.
int find_key(std::span<const IsotopeKey> keys, const Isotope& entry);
/// The first entry that matches a key, or null.
const Isotope* find_entry(std::span<const Isotope> entries, const IsotopeKey& key);

/// One solution of the problem.
struct Water {
  Solution* solution = nullptr;
  double sign = 1;              // -1 for the final one
  std::vector<double> amounts;  // mol, of each element balance
  double dalk_dph = 0;          // eq per unit of pH
  double dalk_dc = 0;           // eq per mole of dissolved carbonate
};

/// A definition with what has been derived from its solutions.
struct InverseProblem {
  const Inverse& def;
  double tolerance = 0;
  std::vector<Water> waters;
  std::vector<IsotopeKey> isotopes;          // the balanced ones, by element
  std::vector<IsotopeKey> isotope_unknowns;  // the same by valence state

  int count_solns() const { return isize(def.solns); }
  int final_solution() const { return count_solns() - 1; }
  int count_phases() const { return isize(def.phases); }
  int count_elts() const { return isize(def.elts); }
  /// The element balance of a master, or -1.
  int balance_of(const Master* master) const;
  /// By how many moles element balance e of solution k may be adjusted.
  double element_limit(int e, int k) const;
  bool is_zero(double value) const { return equal(value, 0, tolerance); }
};

/// Gathers and checks the data of a definition. It calculates perturbed copies of the solutions,
/// the last of which stays as the run's solved system.
InverseProblem gather_problem(Reactor& reactor, const Inverse& def);

/// The master whose element name begins with "Alk", or null.
Master* alkalinity_master(const Database& db);

void stop_on_input_errors(Messages& msg);

/// A subset of a problem's members: a bit for each phase, and above those one for each solution.
using ModelMask = std::uint64_t;

constexpr ModelMask member_bit(int member) { return ModelMask{1} << member; }
constexpr bool has_member(ModelMask mask, int member) { return (mask & member_bit(member)) != 0; }

}  // namespace lumivo
