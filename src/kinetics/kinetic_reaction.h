#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "basic/calculator.h"

namespace lumivo {

/// Connects the reactants of a KINETICS entity with their rate programs and their elements. Names
/// are resolved when an entity is bound, so that a stage of an integration looks nothing up.
class KineticReaction {
 public:
  explicit KineticReaction(Calculator& calc) : calc_(calc) {}

  /// Takes up an entity. A reactant without a rate program is fatal.
  void bind(Kinetics& kinetics);
  /// Notes the sites that the exchanger and the surface in use now hold on its reactants.
  void tie_sites();

  /// Runs every rate program over `dt` seconds and adds what it saves to the reactant's `moles`.
  void evaluate_kinetic_rates(double dt);

  /// Turns the reactants' `moles` into the entity's `totals`, after capping each at what is
  /// `available`.
  void kinetic_reaction_totals(std::span<const double> available);

 private:
  /// So many moles of a formula for each mole of reactant.
  struct Share {
    const EltList* elements;
    double coef;
  };

  struct Sites : Share {
    double removable;  // moles of the formula
  };

  struct Reactant {
    Rate* rate = nullptr;
    std::vector<Share> formula;
    std::vector<Sites> sites;
  };

  Rate& find_rate(Name name);
  const EltList& phase_or_formula(Name name);
  template <class Sorbent>
  void tie_sites_of(const Sorbent* sorbent);
  void reserve_totals();

  Calculator& calc_;
  Kinetics* kinetics_ = nullptr;
  std::vector<Reactant> reactants_;

  int revision_ = -1;  // of the database, when the two tables were started
  std::unordered_map<Name, Rate*> rates_;
  std::unordered_map<Name, const EltList*> formulas_;
};

}  // namespace lumivo
