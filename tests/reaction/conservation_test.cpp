#include <map>

#include "reaction/every_reactant.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

/// Moles by element, and equivalents under "charge".
class Inventory {
 public:
  void add(const EltList& elements, double moles) {
    for (const auto& [element, coef] : elements) amounts[element->name.str()] += coef * moles;
  }

  void add(const Solution& solution, double fraction) {
    amounts["H"] += fraction * solution.total_h;
    amounts["O"] += fraction * solution.total_o;
    amounts["charge"] += fraction * solution.cb;
    for (const Conc& conc : solution.totals) {
      const std::string element = conc.element->primary->element->name.str();
      if (element != "H" && element != "O") amounts[element] += fraction * conc.moles;
    }
  }

  void add_reactants(Entities& entities, int n_user) {
    for (const ExchangeComp& comp : entities.exchange.bsearch(n_user)->comps) {
      add(comp.totals, 1);
      amounts["charge"] += comp.charge_balance;
    }
    add_surface(*entities.surface.bsearch(n_user));
    for (const GasComp& gas : entities.gas_phase.bsearch(n_user)->comps) {
      add(gas.phase->elts, gas.moles);
    }
    for (const PurePhase& mineral : entities.pp_assemblage.bsearch(n_user)->pure_phases) {
      add(mineral.phase->elts, mineral.moles);
    }
    for (const SSComp& comp : entities.s_s_assemblage.bsearch(n_user)->s_s[0].comps) {
      add(comp.phase->elts, comp.moles);
    }
  }

  std::map<std::string, double> amounts;

 private:
  void add_surface(const Surface& surface) {
    for (const SurfaceComp& comp : surface.comps) {
      add(comp.totals, 1);
      if (!surface.is_electrostatic()) amounts["charge"] += comp.cb;
    }
    if (!surface.is_electrostatic()) return;
    for (const SurfaceCharge& charge : surface.charge) {
      add(charge.diffuse_layer_totals, 1);
      amounts["charge"] += charge.charge_balance;
    }
  }
};

class EveryReactant : public ::testing::TestWithParam<const char*> {
 protected:
  EveryReactant() { run.simulate(every_reactant(GetParam())); }

  TestRun run;
};

TEST_P(EveryReactant, ConservesElementsAndChargeOverStepsSavedOntoTheirSources) {
  Inventory before;
  before.add(*run.entities.solution.bsearch(1), 0.75);
  before.add(*run.entities.solution.bsearch(2), 0.5);
  before.add_reactants(run.entities, 1);
  before.amounts["H"] += 0.003;
  before.amounts["Br"] += 0.003;

  run.simulate(USE_EVERY_REACTANT + save_everything(1) + R"(
INCREMENTAL_REACTIONS true
MIX 1
  1 0.75
  2 0.5
REACTION 1
  HBr 1
  3 mmol in 3 steps
REACTION_TEMPERATURE 1
  20 40 in 3 steps
END
)");

  Inventory after;
  after.add(*run.entities.solution.bsearch(1), 1);
  after.add_reactants(run.entities, 1);
  EXPECT_EQ(after.amounts.size(), before.amounts.size());
  for (const auto& [name, amount] : before.amounts) {
    const bool is_water = name == "H" || name == "O";
    EXPECT_NEAR(after.amounts[name], amount, is_water ? 2e-7 : 1e-9) << name;
  }
}

TEST_P(EveryReactant, ReusedModelAgreesWithOneBuiltAfresh) {
  const auto titrate = [](const std::string& amounts) {
    return "USE solution 1" + USE_EVERY_REACTANT + save_everything(9) + "REACTION\nHCl 1\n" +
           amounts + " mmol\nEND\n";
  };
  run.simulate(titrate("1 8 4"));
  EXPECT_TRUE(run.model.same_model);
  TestRun fresh;
  fresh.simulate(every_reactant(GetParam()) + titrate("4"));

  const Solution& expected = *fresh.entities.solution.bsearch(9);
  EXPECT_NEAR(run.entities.solution.bsearch(9)->ph, expected.ph, 1e-6);
  for (const char* element : {"Na", "Ca", "Sr", "Zn", "C", "S", "Si"}) {
    const double moles = fresh.moles_in_solution(9, element);
    EXPECT_NEAR(run.moles_in_solution(9, element), moles, 1e-5 * moles) << element;
  }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, EveryReactant,
                         ::testing::Values("-no_edl", "", "-diffuse_layer 1e-8", "-donnan 1e-8"));

}  // namespace
}  // namespace lumivo::testing
