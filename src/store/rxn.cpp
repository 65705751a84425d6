/*
 * Rewrites reactions held as a token list with log K terms and plane charges. Substitution adds
 * scaled reactions: their tokens are appended, then sorted so that like terms become neighbours
 * and can be merged or dropped. Token 0 stays out of sorting and merging, because it is what the
 * reaction defines; solving for another species swaps a different token into that place.
 */
#include "store/rxn.h"

#include <algorithm>
#include <cmath>

#include "store/species.h"

namespace lumivo {
namespace {

/// A merged term with a coefficient this small has cancelled.
constexpr double CANCELLED = 1e-5;

template <std::size_t N>
void add_scaled(std::array<double, N>& sum, const std::array<double, N>& terms, double coef) {
  for (std::size_t i = 0; i < N; ++i) sum[i] += coef * terms[i];
}

void scale_constants(Rxn& rxn, double factor) {
  for (double& term : rxn.logk) term *= factor;
  for (double& term : rxn.dz) term *= factor;
}

bool is_species_named(const RxnToken& token, std::string_view name) {
  return token.species && token.species->name == name;
}

// Tokens without a species are matched by name, so two different phases are not merged merely
// because both pointers are null.
bool are_like_terms(const RxnToken& a, const RxnToken& b) {
  return a.species == b.species && (a.species || a.name == b.name);
}

}  // namespace

void Rxn::clear() {
  logk = {};
  dz = {};
  token.clear();
}

double Rxn::find_coef(std::string_view species_name, std::size_t start) const {
  for (std::size_t i = start; i < token.size(); ++i) {
    if (is_species_named(token[i], species_name)) return token[i].coef;
  }
  return 0;
}

void Rxn::add(const Rxn& other, double coef, bool and_combine) {
  // This test must come before `add_phase`, whose appended tokens would make the reaction look
  // non-empty.
  if (empty()) {
    dz = other.dz;
  } else {
    add_scaled(dz, other.dz, coef);
  }
  add_phase(other, coef, and_combine);
}

void Rxn::add_phase(const Rxn& other, double coef, bool and_combine) {
  // The coefficient is skipped for the constants here but still applies to the tokens below:
  // starting from empty with `coef` 2, log K is copied as it is while each token's coefficient
  // doubles.
  if (empty()) {
    logk = other.logk;
  } else {
    add_scaled(logk, other.logk, coef);
  }
  for (const RxnToken& added : other.token) {
    // The species' own name is stored, so that sorting by name puts tokens of one species side by
    // side.
    const Name name = added.species ? added.species->name : added.name;
    token.push_back({added.species, coef * added.coef, name, added.z});
  }
  if (and_combine) combine();
}

void Rxn::sort() {
  // By insertion: the lists are short and nearly sorted, and like terms keep their order.
  for (std::size_t i = 2; i < token.size(); ++i) {
    const RxnToken moved = token[i];
    std::size_t place = i;
    for (; place > 1 && moved.name.view() < token[place - 1].name.view(); --place) {
      token[place] = token[place - 1];
    }
    token[place] = moved;
  }
}

void Rxn::combine() {
  // Two tokens are the defined one and a single term, so there is nothing to merge.
  if (token.size() < 3) return;
  sort();
  std::size_t kept = 1;
  for (std::size_t i = 1; i < token.size(); ++i) {
    if (kept > 1 && are_like_terms(token[kept - 1], token[i])) {
      token[kept - 1].coef += token[i].coef;
      // Terms of 2 and -2 sum to 0, and stepping back lets the next token overwrite that slot.
      if (std::abs(token[kept - 1].coef) <= CANCELLED) --kept;
    } else {
      token[kept++] = token[i];
    }
  }
  token.resize(kept);
}

void Rxn::reverse_k() { scale_constants(*this, -1); }

bool Rxn::swap(Messages& msg, std::string_view species_name) {
  const auto found = std::ranges::find_if(
      token, [&](const RxnToken& candidate) { return is_species_named(candidate, species_name); });
  if (found == token.end()) {
    msg.input_error_msg("Could not find token in equation, %s.", species_name);
    for (const RxnToken& term : token) msg.report("%f\t%s\t", term.coef, term.name);
    msg.report("\n");
    return false;
  }
  std::swap(token.front(), *found);
  // Solving A = B + C for B gives a factor of -1: B becomes -1, A 1 and C -1, and the constants
  // change sign with them.
  const double factor = -1 / token.front().coef;
  for (RxnToken& term : token) term.coef *= factor;
  scale_constants(*this, factor);
  return true;
}

void rxn_print(Messages& msg, const Rxn& rxn) {
  msg.report("log k data:\n");
  for (const double term : rxn.logk) msg.report("\t%f\n", term);
  msg.report("Reaction definition\n");
  for (const RxnToken& token : rxn.token) {
    msg.report("\tcoef %f ", token.coef);
    if (token.species) msg.report("\tspecies token: %s ", token.species->name);
    if (token.name) msg.report("\tname token: %s", token.name);
    msg.report("\n");
  }
  msg.report("dz data\n");
  for (std::size_t i = 0; i < rxn.dz.size(); ++i) msg.report("\t%d %e\n", i, rxn.dz[i]);
}

void trxn_print(Messages& msg, const Rxn& rxn) {
  msg.report("\tlog k data:\n");
  for (const double term : rxn.logk) msg.report("\t\t%f\n", term);
  msg.report("\tdz data:\n");
  for (const double term : rxn.dz) msg.report("\t\t%f\n", term);
  msg.report("\tReaction stoichiometry\n");
  for (const RxnToken& token : rxn.token) msg.report("\t\t%-20s\t%10.2f\n", token.name, token.coef);
  msg.report("\n");
}

}  // namespace lumivo
