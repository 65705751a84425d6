#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "util/messages.h"
#include "util/names.h"

namespace lumivo {

struct Species;

/// The terms of a log K: its value at 25 Celsius, the enthalpy in kJ/mol, six analytic terms.
enum LogkTerm { LOGK_LOG_K, LOGK_DELTA_H, LOGK_A1, LOGK_A2, LOGK_A3, LOGK_A4, LOGK_A5, LOGK_A6 };
using Logk = std::array<double, 8>;

struct RxnToken {
  Species* species = nullptr;  // null for a phase or a bare formula
  double coef = 0;
  Name name;
  double z = 0;  // as written in the equation; only the balance check reads it
};

/// A reaction. Token 0 is the species or phase that it defines, with coefficient -1. A species'
/// log K is that of formation, a phase's that of dissolution. No tokens means no reaction.
///
/// A reaction is rewritten by adding other reactions to it: adding that of a term, times the term's
/// coefficient, cancels the term and brings in its reactants.
struct Rxn {
  Logk logk{};
  std::array<double, 3> dz{};  // change of charge on the three surface planes
  std::vector<RxnToken> token;

  bool empty() const { return token.empty(); }
  void clear();

  /// The tokens after token 0. Built from pointers, since the solver asks for them for every
  /// species in every iteration.
  std::span<const RxnToken> terms() const {
    if (token.empty()) return {};
    return {token.data() + 1, token.size() - 1};
  }

  /// The coefficient of the first token from `start` on whose species has that name, or 0.
  double find_coef(std::string_view species_name, std::size_t start = 1) const;

  /// Adds `coef` times another reaction. An empty reaction takes the other's log K unscaled.
  void add(const Rxn& other, double coef, bool and_combine);
  /// As `add`, for a phase reaction: the plane charges are left alone.
  void add_phase(const Rxn& other, double coef, bool and_combine);

  /// Sorts the terms by name.
  void sort();
  /// Sorts the terms, merges like ones and drops those that cancel.
  void combine();
  /// Negates the log K terms and the plane charges, but not the tokens.
  void reverse_k();
  /// Solves the reaction for the named species; an input error when it is not in it.
  bool swap(Messages& msg, std::string_view species_name);
};

/// Traces of a stored reaction and of one being rewritten, on the report.
void rxn_print(Messages& msg, const Rxn& rxn);
void trxn_print(Messages& msg, const Rxn& rxn);

}  // namespace lumivo
