/*
 * Adds up the moles of each element in solutions and reactants before and after a reaction, and
 * requires both sums to agree. A Ledger is filled from the stored entities, the reaction's own HBr
 * is added by hand, the reaction is run and saved, and a second Ledger is filled from what was
 * saved. Other tests compare a reused model with a fresh one, and follow sorption sites whose
 * amount depends on a mineral.
 */
#include "reaction/every_reactant.h"
#include "store/reactant_elements.h"
#include "support/inventory.h"
#include "support/test_run.h"
#include "support/three_planes.h"

namespace lumivo::testing {
namespace {

/// An inventory that also counts kinetic reactants, and a mineral by the formula that reacts for
/// it.
struct Ledger {
  void add(const EltList& elements, double moles) { add_to(amounts, elements, moles); }
  void add(const Solution& solution, double fraction) { add_to(amounts, solution, fraction); }

  void add_reactants(Store& store, int n_user) {
    add_reactants_to(amounts, store.entities, n_user);
    if (const PpAssemblage* minerals = store.entities.pp_assemblage.bsearch(n_user)) {
      for (const PurePhase& mineral : minerals->pure_phases) {
        if (!mineral.add_formula) continue;
        // A mineral with an alternative formula gives that formula to the water, not its own. For
        // 0.1 mol of Calcite reacting as KOH, this takes off 0.1 CaCO3 and the next line adds 0.1
        // KOH.
        add(mineral.phase->elts, -mineral.moles);
        add(reacting_elements(store.db, mineral), mineral.moles);
      }
    }
    if (const Kinetics* kinetics = store.entities.kinetics.bsearch(n_user)) {
      for (const KineticsComp& comp : kinetics->comps) {
        add(reactant_elements(store.db, comp.list), comp.m);
      }
    }
  }

  void expect_same_as(const Ledger& before) {
    // Must come before the loop, where amounts[name] inserts a zero for a missing name. Equal
    // sizes also rule out an element that turns up only afterwards.
    EXPECT_EQ(amounts.size(), before.amounts.size());
    for (const auto& [name, amount] : before.amounts) {
      // A kilogram of water holds about 111 mol of H and 55.5 mol of O, so rounding and solver
      // error are far larger for these two than for solutes.
      const bool is_water = name == "H" || name == "O";
      EXPECT_NEAR(amounts[name], amount, is_water ? 2e-7 : 1e-9) << name;
    }
  }

  Inventory amounts;
};

class EveryReactant : public ::testing::TestWithParam<const char*> {
 protected:
  EveryReactant() { run.simulate(every_reactant(GetParam())); }

  TestRun run;
};

TEST_P(EveryReactant, ConservesElementsAndChargeOverStepsSavedOntoTheirSources) {
  run.simulate(R"(
RATES
  Weathering
  -start
  10 SAVE 1e-4 * M * TIME
  -end
KINETICS 1
  Weathering
  -formula K2SiO3 1 Quartz 2
  -m 0.002
  -steps 3000 in 3 steps
END
)");
  Ledger before;
  // The fractions are those of MIX 1 below. They are taken now because the reaction saves its
  // results onto number 1 and so replaces its own sources.
  before.add(*run.entities.solution.bsearch(1), 0.75);
  before.add(*run.entities.solution.bsearch(2), 0.5);
  before.add_reactants(run, 1);
  // The REACTION adds 3 mmol of HBr in total, spread over three steps.
  before.amounts["H"] += 0.003;
  before.amounts["Br"] += 0.003;

  run.simulate(USE_EVERY_REACTANT + save_everything(1) + R"(
INCREMENTAL_REACTIONS true
USE kinetics 1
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

  Ledger after;
  // The saved solution is already the mixture, so it counts whole. Kinetics are not among the
  // kinds saved; the ledger reads what is left of Weathering from kinetics 1 itself.
  after.add(*run.entities.solution.bsearch(1), 1);
  after.add_reactants(run, 1);
  after.expect_same_as(before);
}

TEST_P(EveryReactant, ReusedModelAgreesWithOneBuiltAfresh) {
  const auto titrate = [](const std::string& amounts) {
    return "USE solution 1" + USE_EVERY_REACTANT + save_everything(9) + "REACTION\nHCl 1\n" +
           amounts + " mmol\nEND\n";
  };
  run.simulate(titrate("1 8 4"));
  EXPECT_TRUE(run.model.same_model);
  TestRun fresh;
  // Steps are not incremental here, so the third step of "1 8 4" has 4 mmol in total, not 13, and
  // must end where a single step of 4 mmol does.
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

const std::string THREE_PLANES = THREE_PLANE_SITES + R"(
SURFACE 1
  Silt_aOH-0.5 2e-3 90 3
  -capacitances 0.8 2.5
  -cd_music
  -equilibrate 1
)";

TEST(Conservation, HoldsForTheLessUsualFormsOfEachReactant) {
  const std::string hfo = "SURFACE 1\nHfo_w 2e-3 600 1\n-equilibrate 1\n";
  const std::string cases[] = {
      THREE_PLANES,
      THREE_PLANES + "-donnan 2e-9\n",
      hfo + "-donnan debye_lengths 2\n",
      hfo + "-donnan 1e-8\n-only_counter_ions\n",
      hfo + "-diffuse_layer 1e-8\n-only_counter_ions\n",
      hfo + "-donnan 1e-8\nSOLUTION_SPECIES\nCa+2 = Ca+2\n-log_k 0\n-erm_ddl 3\n",
      "SURFACE 1\nHfo_wOH 2e-3 600 1\n",
      "EXCHANGE 1\nNaX 0.01\nKX 0.02\nMgX2 0.001\n",
      "GAS_PHASE 1\n-pressure 2\nCO2(g) 0.1\nN2(g) 1.9\n",
      "GAS_PHASE 1\n-pressure 0.02\nCO2(g) 0\n",
      "EQUILIBRIUM_PHASES 1\nCalcite 1 KOH 0.1\nGypsum 0 1e-4\nStrontianite 0 1 dissolve_only\n",
      "SOLID_SOLUTIONS 1\nCarbonate\n-comp1 Aragonite 0.01\n-comp2 Strontianite 0.005\n"
      "-miscibility_gap 0.1 0.9\n",
  };
  for (const std::string& reactants : cases) {
    SCOPED_TRACE(reactants);
    TestRun run;
    // USE solution none keeps the solution from reacting with the reactants in the simulation that
    // defines them, so the ledger starts from the amounts as defined.
    run.simulate("SOLUTION 1\nNa 12\nCa 2\nC(4) 3\nCl 12 charge\nUSE solution none\n" + reactants);
    Ledger before;
    before.add(*run.entities.solution.bsearch(1), 1);
    before.add_reactants(run, 1);
    // With incremental steps, "1 2 mmol" adds 1 + 2 = 3 mmol of HBr.
    before.amounts["H"] += 0.003;
    before.amounts["Br"] += 0.003;

    std::string use = "USE solution 1\n";
    // Only the kinds that the case defines are named, as there is no number 1 of the others to
    // use.
    if (!run.entities.exchange.empty()) use += "USE exchange 1\n";
    if (!run.entities.surface.empty()) use += "USE surface 1\n";
    if (!run.entities.gas_phase.empty()) use += "USE gas_phase 1\n";
    if (!run.entities.pp_assemblage.empty()) use += "USE equilibrium_phases 1\n";
    if (!run.entities.s_s_assemblage.empty()) use += "USE solid_solutions 1\n";
    run.simulate(use + save_everything(2) + "INCREMENTAL_REACTIONS\nREACTION\nHBr\n1 2 mmol\n");

    Ledger after;
    after.add(*run.entities.solution.bsearch(2), 1);
    after.add_reactants(run, 2);
    after.expect_same_as(before);
  }
}

TEST(Conservation, SitesGoWithTheirMineralsAndComeBackWithThem) {
  for (const std::string layer : {"-no_edl", "", "-donnan 1e-9", "-diffuse_layer 1e-9"}) {
    SCOPED_TRACE(layer);
    TestRun run;
    run.simulate(R"(
SOLUTION 1
  Na 10
  Cl 10 charge
  Zn 0.1
EQUILIBRIUM_PHASES 1
  Ferrihydrite 0 0.001
  Calcite 0 0.001
EXCHANGE 1
  CaX2 Calcite equilibrium_phase 0.1
  -equilibrate 1
SURFACE 1
  Hfo_wOH Ferrihydrite equilibrium_phase 0.2 5e4
  -equilibrate 1
  )" + layer + R"(
INCREMENTAL_REACTIONS
REACTION
  HCl
  0 40 -40 mmol
SELECTED_OUTPUT
  -high_precision
  -totals Zn
  -equilibrium_phases Ferrihydrite Calcite
)" + save_everything(2));

    // The last rows are those before the acid, with it, and without it again.
    for (const char* column : {"pH", "Zn", "Ferrihydrite", "Calcite"}) {
      const std::vector<double> values = run.selected(column);
      // The steps add up to 0, 40 and 0 mmol of acid, so the first and last of these rows describe
      // the same composition and must agree.
      const double start = values.end()[-3];
      EXPECT_NEAR(values.back(), start, 1e-5 * start) << column;
    }
    // Dissolving 1 mmol of each mineral takes about 3 + 2 = 5 mmol of acid, so 40 mmol leaves
    // exactly none, and the sites tied to them must vanish and return as well.
    EXPECT_EQ(run.selected("Ferrihydrite").end()[-2], 0);
    EXPECT_EQ(run.selected("Calcite").end()[-2], 0);
    Ledger saved;
    saved.add_reactants(run, 2);
    EXPECT_NEAR(saved.amounts["Hfo_w"], 0.2 * run.selected("Ferrihydrite").back(), 1e-10);
    // CaX2 holds two X, so 0.1 mol of it per mole of Calcite makes 0.2 mol of sites.
    EXPECT_NEAR(saved.amounts["X"], 0.2 * run.selected("Calcite").back(), 1e-10);
  }
}

}  // namespace
}  // namespace lumivo::testing
