/*
 * Writes the equalities that a model must meet into a tableau that has been laid out already. The
 * unknown of a solution's column is its mixing fraction, and that of a phase or redox column is
 * the moles transferred. A solution's or phase's adjustment is held as its product with that
 * fraction or transfer, which keeps the rows linear. add_balances makes a BalanceWriter for a
 * single call of write. Cells that no method sets keep what they had, so the array must start at
 * zero.
 */
#include <cmath>

#include "inverse/isotope_data.h"
#include "inverse/tableau.h"

namespace lumivo {
namespace {

/// Fills the equalities of a tableau.
class BalanceWriter {
 public:
  BalanceWriter(System& sys, const InverseProblem& problem, Tableau& tableau)
      : db_(sys.db),
        gfw_water_(sys.model.gfw_water),
        problem_(problem),
        elts_(problem.def.elts),
        t_(tableau),
        a_(tableau.array),
        alkalinity_(problem.balance_of(alkalinity_master(sys.db))) {}

  void write() {
    for (int k = 0; k < problem_.count_solns(); ++k) {
      add_solution(k);
      add_charge_balance(k);
      add_alkalinity_relation(k);
    }
    for (int p = 0; p < problem_.count_phases(); ++p) add_phase(p);
    int column = t_.col_redox;
    // A state whose species is also the primary one needs no reaction: where Fe(2) shares its
    // species with Fe, only Fe(3) takes a column. The number of columns used must agree with those
    // laid out from col_redox on.
    for (const InverseElt& elt : elts_) {
      const Master& state = *elt.master;
      if (!state.is_primary && !state.species->primary) add_redox_reaction(state, column++);
    }
    if (problem_.def.water_uncertainty > 0) a_(t_.row_fract, t_.col_water) = 1;
    // Column count_unknowns is the right-hand side, so this row reads: fraction of the final
    // solution = 1. The other fractions are relative to it.
    a_(t_.final_fraction_row(), problem_.final_solution()) = 1;
    a_(t_.final_fraction_row(), t_.count_unknowns) = 1;

    for (int i = 0; i < t_.count_isotopes; ++i) {
      for (int k = 0; k < problem_.count_solns(); ++k) add_solution_isotope(i, k);
      for (int p = 0; p < problem_.count_phases(); ++p) add_phase_isotope(i, p);
    }
  }

 private:
  bool is_electron(int e) const { return elts_[e].master->species == db_.s_eminus; }

  void add_solution(int k) {
    const Water& water = problem_.waters[k];
    for (int e = 0; e < problem_.count_elts(); ++e) {
      // The electron's row gets nothing from solutions. Phases and redox reactions fill it, so the
      // electrons they release and take up must cancel.
      if (is_electron(e)) continue;
      a_(t_.row_mb + e, k) = water.sign * water.amounts[e];
      a_(t_.row_mb + e, t_.element_column(e, k)) = water.sign;
    }
    a_(t_.row_fract, k) = water.sign * water.solution->mass_water / gfw_water_;
  }

  /// An element counts with the charge that it has at zero alkalinity; the alkalinity has the rest.
  double charge_per_mole(int e) const {
    if (is_electron(e)) return 0;
    if (e == alkalinity_) return -1;
    // CO3-2 with z = -2 and alk = 2 gives 0, its charge being counted under the alkalinity, while
    // Ca+2 with alk = 0 gives 2.
    const Species& species = *elts_[e].master->species;
    return species.z + species.alk;
  }

  void add_charge_balance(int k) {
    double imbalance = 0;
    for (int e = 0; e < problem_.count_elts(); ++e) {
      imbalance += charge_per_mole(e) * problem_.waters[k].amounts[e];
      a_(t_.row_charge + k, t_.element_column(e, k)) = charge_per_mole(e);
    }
    // An imbalance below the tolerance is taken for rounding, which would otherwise force
    // adjustments on a balanced solution.
    a_(t_.row_charge + k, k) = std::abs(imbalance) < problem_.tolerance ? 0 : imbalance;
  }

  /// The adjustment of the alkalinity follows from those of the pH and the carbonate.
  void add_alkalinity_relation(int k) {
    const Water& water = problem_.waters[k];
    if (water.dalk_dph == 0 && water.dalk_dc == 0) return;
    // The row reads dalk_dph * pH adjustment + dalk_dc * carbonate adjustment - alkalinity
    // adjustment = 0. With derivatives of 0.001 and 1.5, changes of 0.1 and 0.0002 make 0.0001 +
    // 0.0003 = 0.0004.
    const int row = t_.row_carbon + k;
    a_(row, t_.ph_column(k)) = water.dalk_dph;
    if (alkalinity_ >= 0) a_(row, t_.element_column(alkalinity_, k)) = -1;
    const int carbonate = problem_.balance_of(db_.master_search("C(4)"));
    if (carbonate >= 0) a_(row, t_.element_column(carbonate, k)) = water.dalk_dc;
  }

  /// Enters what a reaction makes of a master species; false when that has no balance. Protons need
  /// none, since the alkalinity accounts for them.
  bool add_reactant(const Species* species, int column, double moles) {
    if (species == db_.s_hplus) return true;
    if (species == db_.s_h2o) {
      if (problem_.def.mineral_water) a_(t_.row_fract, column) = moles;
      return true;
    }
    const int e = species ? problem_.balance_of(species->master()) : -1;
    if (e >= 0) a_(t_.row_mb + e, column) = moles;
    return e >= 0;
  }

  void add_phase(int p) {
    const Phase& phase = *problem_.def.phases[p].phase;
    const int column = t_.phase_column(p);
    for (const RxnToken& term : phase.rxn_secondary.terms()) {
      const Master* master = term.species ? term.species->master() : nullptr;
      // Balances count atoms, not species: 0.5 mol of a species with coef 2 enters as 1.
      const double atoms = master && master->coef > 0 ? master->coef : 1;
      if (!add_reactant(term.species, column, term.coef * atoms)) {
        db_.msg.fatal_msg("Setup_inverse, reaction for phase, %s.", phase.name);
      }
    }
    if (alkalinity_ >= 0) {
      a_(t_.row_mb + alkalinity_, column) = calc_alk(db_.msg, phase.rxn_secondary);
    }
  }

  /// Turns one mole of the element from this valence state into the primary one.
  void add_redox_reaction(const Master& state, int column) {
    t_.col_name[column] = state.element->name.str();
    const Rxn& rxn = state.rxn_primary;
    for (const RxnToken& token : rxn.token) {
      // The front token is the state's own species, and its coefficient serves as moles of the
      // element. The others go with one mole of species: 10 electrons for a species of two atoms
      // enter as 10 / 2 = 5.
      const double moles = &token == &rxn.token.front() ? token.coef : token.coef / state.coef;
      if (!add_reactant(token.species, column, moles)) {
        db_.msg.fatal_msg("Subroutine setup_inverse, element not found, %s.", token.name);
      }
    }
    if (alkalinity_ >= 0) {
      a_(t_.row_mb + alkalinity_, column) =
          (calc_alk(db_.msg, rxn) - state.species->alk) / state.coef;
    }
  }

  /// Amount times ratio, to the first order in the adjustments of both.
  void add_solution_isotope(int i, int k) {
    const IsotopeKey& isotope = problem_.isotopes[i];
    const Water& water = problem_.waters[k];
    const int row = t_.row_isotopes + i;
    for (const Isotope& entry : water.solution->isotopes) {
      if (!isotope.covers(entry)) continue;
      // (A + dA)(R + dR) becomes AR + R dA + A dR. With A = 0.002 and R = -10 the coefficients are
      // -0.02, -10 and 0.002, before the sign. They are summed, as several valence states can fall
      // under one isotope.
      a_(row, k) += water.sign * entry.total * entry.ratio;
      const int e = problem_.balance_of(entry.master);
      if (e >= 0 && !is_element_of_water(db_, *isotope.master)) {
        a_(row, t_.element_column(e, k)) += water.sign * entry.ratio;
      }
      const int u = find_key(problem_.isotope_unknowns, entry);
      if (u >= 0) a_(row, t_.isotope_column(u, k)) += water.sign * entry.total;
    }
  }

  void add_phase_isotope(int i, int p) {
    const Isotope* entry = find_entry(problem_.def.phases[p].isotopes, problem_.isotopes[i]);
    if (!entry) return;
    a_(t_.row_isotopes + i, t_.phase_column(p)) = entry->ratio * entry->coef;
    a_(t_.row_isotopes + i, t_.phase_isotope_column(i, p)) = entry->coef;
  }

  Database& db_;
  double gfw_water_;
  const InverseProblem& problem_;
  // Index e means the same element here, in a water's amounts, in the rows from row_mb and in
  // element_column.
  const std::vector<InverseElt>& elts_;
  Tableau& t_;
  Matrix& a_;
  int alkalinity_;  // its element balance, or -1
};

}  // namespace

void add_balances(System& sys, const InverseProblem& problem, Tableau& tableau) {
  BalanceWriter(sys, problem, tableau).write();
}

}  // namespace lumivo
