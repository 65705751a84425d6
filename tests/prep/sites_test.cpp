/*
 * Checks how the sites of exchangers and surfaces enter the model: their order among the unknowns,
 * their number, the charge they carry, and their tie to a phase or kinetic reactant that hosts
 * them. Problems are put together from the shared input strings, run, and read back as punched
 * columns, or from the model and entities of the TestRun. For hosted sites the rule under test is
 * that sites equal the moles of the host times the sites per mole, at each step. The last test
 * lists input that must be refused.
 */
#include <cmath>

#include "punched.h"
#include "support/inventory.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The 0.1 mmol of O(0) is a probe for unwanted redox: tests below expect to find 1e-4 of it again
// after the sites have reacted.
const std::string WATER = "SOLUTION 1\nNa 10\nCa 1\nCl 12 charge\nO(0) 0.1\n";
const std::string RUST = R"(
  SURFACE_MASTER_SPECIES
    Rust_a Rust_aOH-0.5
  SURFACE_SPECIES
    Rust_aOH-0.5 = Rust_aOH-0.5
    Rust_aOH-0.5 + H+ = Rust_aOH2+0.5
      -log_k 9
      -cd_music 1 0 0
)";
const std::string DECAY = "RATES\nDecay\n10 SAVE 1e-3 * M * TIME\n";

// Keeps the order of model.x, so a comparison checks position as well as presence.
std::vector<std::string> unknowns_of(const Model& model) {
  std::vector<std::string> names;
  for (const Unknown& unknown : model.x) names.push_back(unknown.description.str());
  return names;
}

// The input defines the reactants in a different order from the one expected, solid solutions
// first and exchangers last, and Hfo_w before Hfo_s. Strontianite and Aragonite stay in the order
// in which they were written.
TEST(Unknowns, StandInTheOrderOfTheirKinds) {
  TestRun run;
  run.simulate(RUST + R"(
    SOLUTION 1
      Na 1
      Cl 1
    SOLID_SOLUTIONS 1
      Mixed
      -comp Strontianite 0.01
      -comp Aragonite 0.01
    GAS_PHASE 1
      CO2(g) 1
    EQUILIBRIUM_PHASES 1
      Calcite
    SURFACE 1
      Hfo_wOH 1e-3 600 1
      Hfo_sOH 1e-5
    EXCHANGE 1
      NaX 0.01
      CaX2 0.01
  )");
  EXPECT_THAT(
      unknowns_of(run.model),
      ElementsAre("C", "Ca", "Cl", "Na", "Sr", "Mu", "A(H2O)", "pH", "Hydrogen", "Oxygen", "X",
                  "Hfo_s", "Hfo_CB", "Hfo_w", "Calcite", "gas moles", "Strontianite", "Aragonite"));
  // Index 10 is X in the list above. NaX brings 0.01 mol of sites and CaX2 twice 0.01, together
  // 0.03.
  EXPECT_THAT(run.model.x[10].moles, near(0.03));
}

// Surface 1 is used one simulation after surface 2 was defined. If its density were converted
// again there, the moles would be multiplied by the area a second time.
TEST(Sites, ADensityIsCountedOverTheAreaOnlyOnce) {
  const auto sites = punched(WATER + R"(
    SURFACE 1
      -sites_units density
      Hfo_wOH 2 600 1.5
    END
    SURFACE 2
      Hfo_wOH 1e-3 600 1
    END
    USE solution 1
    USE surface 1
  )",
                             {"SYS(\"Hfo_w\")"});
  // Two sites per square nanometre are 2e18 per square metre; over 600 m2/g times 1.5 g that makes
  // 1.8e21 sites, or 2.989e-3 mol.
  EXPECT_THAT(sites[0], near(2e18 * 600 * 1.5 / 6.02252e23));
}

// Sites that came without their charge would take it from the water, as electrons.
TEST(Sites, ChargedOnesBringTheirChargeOnceAndOxidiseNothing) {
  // Both forms give the same 2e-4 mol of sites: written out, or as 0.1 per mole of 0.002 mol of
  // Ferrihydrite.
  for (const std::string sites : {"2e-4 80 1", "Ferrihydrite 0.1 4e4"}) {
    const auto oxygen = punched(RUST + WATER + R"(
      END
      EQUILIBRIUM_PHASES 1
        Ferrihydrite 0 0.002
      SURFACE 1
        -cd_music
        Rust_aOH-0.5 )" + sites + R"(
      END
      RATES
      END
      USE solution 1
      USE equilibrium_phases 1
      USE surface 1
    )",
                                {"TOT(\"O(0)\")"});
    // At half a charge each, the sites hold 1e-4 equivalents. Taken as electrons, two to each
    // O(0), these would move the result by 5e-5, half of what is expected.
    EXPECT_THAT(oxygen[0], near(1e-4, 1e-4)) << sites;
  }
}

// The water and the sites as they are defined hold a charge, which reacting them must keep.
TEST(Sites, OfEveryModelBringTheChargeOfTheirFormula) {
  constexpr double SITES = 2e-4;  // mol, each with a charge of +1
  for (const std::string surface : {"Hfo_wOH2+ 2e-4\n -no_edl\n", "Hfo_wOH2+ 2e-4 600 1\n"}) {
    TestRun run;
    run.simulate(WATER + "END\nSURFACE 1\n" + surface +
                 "END\nUSE solution 1\nUSE surface 1\nSAVE solution 2\nSAVE surface 2\nEND\n");
    // The charge at the start is the imbalance of solution 1 plus that of the sites. Reacting
    // moves charge between water and surface, so it is the sum over both saved entities that must
    // stay.
    const double defined = run.entities.solution.bsearch(1)->cb + SITES;
    EXPECT_NEAR(cell_inventory(run.entities, 2)["charge"], defined, 1e-12) << surface;
  }
}

TEST(Sites, ComeAndGoWithTheirPhase) {
  // per_mole counts sites, not formulas: 0.05 CaX2 per mole of Calcite holds 0.1 X.
  const struct {
    std::string sorbent;
    std::string site;
    double per_mole;
  } cases[] = {
      {"EXCHANGE 1\nCaX2 Calcite 0.05", "X", 0.1},
      {"SURFACE 1\nHfo_wOH Calcite 0.1 5e4", "Hfo_w", 0.1},
      {"SURFACE 1\nHfo_wOH Calcite 0.1 5e4\nHfo_sOH Calcite 0.01", "Hfo_s", 0.01},
      {"SURFACE 1\n-no_edl\nHfo_wOH Calcite 0.1", "Hfo_w", 0.1},
      {"SURFACE 1\n-donnan 1e-9\nHfo_wOH Calcite 0.1 5e4", "Hfo_w", 0.1},
      {"SURFACE 1\n-diffuse_layer 1e-9\nHfo_wOH Calcite 0.1 5e4", "Hfo_w", 0.1},
      {RUST + "SURFACE 1\n-cd_music\nRust_aOH-0.5 Calcite 0.1 5e4", "Rust_a", 0.1},
  };
  for (const auto& [sorbent, site, per_mole] : cases) {
    SCOPED_TRACE(sorbent);
    TestRun run;
    // Being incremental, the steps add up to 2, 10, 50, 12 and 4 mmol of HCl: the acid dissolves
    // all of the 0.01 mol of Calcite at the third step, and taking acid away brings it back.
    const auto rows =
        punched_rows(run, WATER + sorbent + R"(
          -equilibrate 1
        EQUILIBRIUM_PHASES 1
          Calcite 0 0.01
        REACTION 1
          HCl
          2 8 40 -38 -8 mmol
        INCREMENTAL_REACTIONS true
      )",
                     {"STEP_NO", "EQUI(\"Calcite\")", "SYS(\"" + site + "\")", "TOT(\"O(0)\")"});
    // Keeps the five reaction steps and leaves out rows punched before them.
    for (const auto& row : std::span(rows).last(5)) {
      // The tolerance is absolute because both sides go to zero when the host is gone.
      EXPECT_NEAR(row[2], per_mole * row[1], 1e-10) << "step " << row[0];
      EXPECT_THAT(row[3], near(1e-4, 0.02)) << "step " << row[0];
    }
    // The third of the five steps, at 50 mmol of acid, where host and sites must have vanished;
    // the last step then shows that they return.
    EXPECT_EQ(rows.end()[-3][1], 0);
    EXPECT_GT(rows.back()[1], 0.005);
  }
}

const std::string ON_CALCITE = R"(
  EXCHANGE 1
    CaX2 Calcite 0.05
    -equilibrate 1
  SURFACE 1
    Hfo_wOH Calcite 0.1 5e4
    -equilibrate 1
)";
const std::vector<std::string> CALCITE_AND_SITES = {"EQUI(\"Calcite\")", "SYS(\"X\")",
                                                    "SYS(\"Hfo_w\")"};

TEST(Sites, StayOnAPhaseThatMayOnlyPrecipitate) {
  const auto found = punched(WATER + ON_CALCITE + R"(
    EQUILIBRIUM_PHASES 1
      Calcite 0 0.01 precipitate_only
    REACTION 1
      Na2CO3
      1 mmol
  )",
                             CALCITE_AND_SITES);
  // More than 0.1 mmol must have precipitated onto the initial 0.01 mol, so that the sites are
  // compared with a host that has grown.
  EXPECT_GT(found[0], 0.0101);
  EXPECT_THAT(found[1], near(0.1 * found[0]));
  EXPECT_THAT(found[2], near(0.1 * found[0]));
}

TEST(Sites, MayBeFlushedOutWithTheirPhaseAndItsElements) {
  TestRun run;
  const auto rows = punched_rows(run, WATER + ON_CALCITE + R"(
    SOLUTION 0
      pH 2.3
      Cl 5 charge
      O(0) 0.1
    EQUILIBRIUM_PHASES 1
      Calcite 0 0.01
    ADVECTION
      -cells 1
      -shifts 10
  )",
                                 CALCITE_AND_SITES);
  // One row for each of the ten shifts.
  for (const auto& row : std::span(rows).last(10)) {
    EXPECT_NEAR(row[1], 0.1 * row[0], 1e-12);
    EXPECT_NEAR(row[2], 0.1 * row[0], 1e-12);
  }
  // Calcium itself is washed out along with its phase and its sites, and the calculation must get
  // through that without a warning.
  EXPECT_LT(run.moles_in_solution(1, "Ca"), 1e-20);
  EXPECT_EQ(run.out.warnings(), "");
}

TEST(Sites, AreResetWhenTheirPhaseIsRedefined) {
  TestRun run;
  const auto rows = punched_rows(run, WATER + R"(
    EQUILIBRIUM_PHASES 1
      Calcite 0 0.05
    EXCHANGE 1
      CaX2 Calcite 0.01
    END
    USE solution 1
    USE exchange 1
    EQUILIBRIUM_PHASES 1
      Calcite 0 0.04
  )",
                                 {"SYS(\"X\") / EQUI(\"Calcite\")"});
  // CaX2 at 0.01 per mole gives 0.02 X per mole of Calcite. The sites were 0.02 * 0.05 = 1e-3 mol,
  // the number quoted in the warning, and become 8e-4 for the redefined 0.04 mol.
  EXPECT_THAT(rows.back()[0], near(0.02));
  EXPECT_THAT(run.out.warnings(), HasSubstr("Resetting number of sites in exchanger X- (=1.0"));
}

TEST(Sites, FitAReactantThatHoldsSeveralMolesOfAPhase) {
  const std::string problem = DECAY + WATER + R"(
    SURFACE 1
      Hfo_wOH Decay kinetic 4 5e4
      -equilibrate 1
    KINETICS 1
      Decay
      -m0 1e-4
      -steps 100
      -formula Ferrihydrite )";
  // Four sites per mole of reactant make 4e-4 mol, which decays at 1e-3 per second for 100 s,
  // hence exp(-0.1). Two Ferrihydrite per mole hold enough hydrogen for four Hfo_wOH; one does not
  // and is refused.
  EXPECT_THAT(punched(problem + "2", {"SYS(\"Hfo_w\")"})[0], near(4e-4 * std::exp(-0.1), 1e-4));
  expect_refused({{problem + "1", "Coefficient of element H in surface exceeds amount present"}});
}

TEST(Sites, WithoutAFittingHostAreRefused) {
  const std::string calcite = "EQUILIBRIUM_PHASES 1\nCalcite\nGypsum\n";
  const std::string decay = DECAY + "KINETICS 1\nDecay\n-formula NaCl\n";
  // Each entry is an input and a piece of the message it must give. Sites on a host have to fit
  // into its formula: 1.1 CaX2 needs more calcium than one Calcite has, and Hfo_wOH needs
  // hydrogen, which NaCl lacks.
  expect_refused({
      {"EXCHANGE\nQqX 1", "Master species not in data base for Qq, skipping element."},
      {"SURFACE\nNaCl 1 600 1", "No surface master species for surface component NaCl"},
      {"EXCHANGE\nCaX2 Calcite 1", "Equilibrium_phases 1 must be defined to use exchange related"},
      {"EXCHANGE\nNaX Decay kin 1", "Kinetics 1 must be defined to use exchange related"},
      {"SURFACE\nHfo_wOH Decay kin 1 9", "Kinetics 1 must be defined to use surface related"},
      {calcite + "EXCHANGE\nCa Calcite 1", "does not contain an exchange master species, Ca"},
      {calcite + "EXCHANGE\nCaX2 Quartz 1", "Quartz, related to exchanger, CaX2, not found in Eq"},
      {calcite + "EXCHANGE\nCaX2 Calcite 1.1", "must be a subset of the related phase Calcite"},
      {calcite + "SURFACE\nHfo_wOH Calcite 1 9\nHfo_sOH 1\n" + WATER,
       "Site: Hfo_sOH is related to None, Site: Hfo_wOH is related to Calcite"},
      {RUST + calcite + "SURFACE\nRust_aOH-0.5 Calcite 1 9", "Rust_aOH-0.5, must be uncharged"},
      {RUST + calcite + "SURFACE\n-cd_music\nRust_aONa Calcite 1 9",
       "Element Na in sum of surface sites"},
      {decay + "EXCHANGE\nNaX Other kin 1", "related to exchanger, NaX, not found in KINETICS 1"},
      {decay + "SURFACE\nHfo_wOH Decay kin 1 9", "Element H is not present in reactant formula."},
  });
}

}  // namespace
}  // namespace lumivo::testing
