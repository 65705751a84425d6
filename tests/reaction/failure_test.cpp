#include <cmath>

#include "input/dump_stream.h"
#include "solver/queries.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;

const auto case_name = [](const auto& tested) { return std::string(tested.param.name); };

/// Runs a problem whose last simulation fails in every solver setting; answers what it dumped.
std::string failed_dump(TestRun& run, const std::string& start, const std::string& failing) {
  run.simulate(start);
  EXPECT_GT(run.try_simulate(failing), 0);
  EXPECT_THAT(run.out.errors(), HasSubstr("failed on all combinations of convergence parameters"));
  return run.out.text(OutputKind::dump);
}

const std::string COLUMN_WATERS = R"(
SOLUTION 0
 temp 50
 pH 3.5
 Na 4
 Zn 0.3
 Cl 4.6
SOLUTION 1
 temp 14
 pH 7.9
 Ca 2
 C(4) 4
 Cl 1 charge
EQUILIBRIUM_PHASES 1
 Calcite 0 0.01
END
USE solution 1
USE equilibrium_phases 1
SAVE solution 1-2
SAVE equilibrium_phases 1-2
END
)";

struct HeldBack {
  const char* name;
  std::string column;
  double share;   // of the water at the inflow end in the cell's water
  double sodium;  // mol, all from the water at the inflow end
};

void PrintTo(const HeldBack& tested, std::ostream* out) { *out << tested.name; }

class HeldBackHeat : public ::testing::TestWithParam<HeldBack> {};

TEST_P(HeldBackHeat, PosesTheCellAtTheTemperatureAtWhichItFailed) {
  TestRun failing;
  const std::string dumped =
      failed_dump(failing, COLUMN_WATERS,
                  "KNOBS\n -iterations 1\nTRANSPORT\n -thermal_diffusion 4\n" + GetParam().column);
  SCOPED_TRACE(dumped);
  // The waters bring their heat with their masses, and the solids take up a quarter of the step
  // from 14 C to the temperature of the mix.
  const double share = GetParam().share;
  const double inflow = failing.entities.solution.bsearch(0)->mass_water * share;
  const double resident = failing.entities.solution.bsearch(1)->mass_water * (1 - share);
  const double mixed = (inflow * 50 + resident * 14) / (inflow + resident);
  const double temperature = 14 + (mixed - 14) / 4;
  EXPECT_NEAR(failing.model.tc_x, temperature, 1e-12);

  TestRun again;
  again.simulate(dumped);
  EXPECT_NEAR(again.model.tc_x, temperature, 1e-12);
  EXPECT_NEAR(again.moles_in_solution(STAGED_SYSTEM, "Na"), GetParam().sodium,
              1e-12 * GetParam().sodium);
}

INSTANTIATE_TEST_SUITE_P(
    Waters, HeldBackHeat,
    ::testing::Values(
        HeldBack{"ShiftedIn", " -cells 1\n -shifts 1\nEND\n", 1, 4e-3},
        // Without flow, cell 1 takes D t / L^2 = 0.3 of the water at the constant end.
        HeldBack{"MixedIn",
                 " -cells 2\n -shifts 1 0\n -bcon constant closed\n -diffusion_coefficient 1e-9\n"
                 " -time_step 3e4\n -lengths 2*0.01\nEND\n",
                 0.3, 0.3 * 4e-3}),
    case_name);

/// A mixing run adds its share of the REACTION to a cell, whose water holds the shares before.
TEST(FailedColumnCell, IsPosedWithTheShareOfTheReactionThatItsStepAdded) {
  TestRun failing;
  const std::string dumped = failed_dump(failing, COLUMN_WATERS,
                                         "REACTION 1-2\n NaCl 1 KBr 0.5\n 2 mmol\nKNOBS\n"
                                         " -iterations 1\nTRANSPORT\n -cells 2\n -shifts 1\n"
                                         " -lengths 2*0.01\n -dispersivities 2*0.02\nEND\n");
  SCOPED_TRACE(dumped);
  TestRun again;
  again.simulate(dumped);
  // The system that a step solves is staged as the solution numbered -1.
  for (const char* element : {"Na", "K", "Br", "Cl", "Ca", "Zn"}) {
    const double expected = failing.moles_in_solution(STAGED_SYSTEM, element);
    EXPECT_NEAR(again.moles_in_solution(STAGED_SYSTEM, element), expected, 1e-14 + 1e-12 * expected)
        << element;
  }
  EXPECT_LT(failing.moles_in_solution(STAGED_SYSTEM, "K"), 1e-3);
}

/// What is left of the 0.04 mol that the column starts with after `seconds` of the rate k M / M0,
/// with M0 = 0.04 mol and k in mol/s.
double acidity_left(double k, double seconds) { return 0.04 * std::exp(-k * seconds / 0.04); }

const std::string ACIDITY = R"(
RATES
Acidity
 -start
 10 SAVE PARM(1) * M / M0 * TIME
 -end
)";

struct Acid {
  int cells;
  double k;        // mol/s
  int iterations;  // within which the step's start converges and a trial inside it does not
};

void PrintTo(const Acid& tested, std::ostream* out) { *out << tested.cells << " cells"; }

class FailedKineticStep : public ::testing::TestWithParam<Acid> {};

/// A trial inside the step leaves its amounts in the reactants, which go with no water of the
/// cell: the dump poses the step from its start, as long as it was.
TEST_P(FailedKineticStep, IsPosedFromItsStartForItsWholeTime) {
  const auto [cells, k, iterations] = GetParam();
  const std::string last = std::to_string(cells);
  const std::string start = ACIDITY + "SOLUTION 0-" + last +
                            "\n pH 8.1\n Ca 3\n C(4) 5\n Cl 1 charge\n"
                            "EQUILIBRIUM_PHASES 1-" +
                            last + "\n Calcite 0 0.02\nSURFACE 1-" + last +
                            "\n Hfo_wOH 2e-3 600 1\n -equilibrate 1\nSAVE solution 0-" + last +
                            "\nEND\n";
  const std::string column = "KINETICS 1-" + last +
                             "\nAcidity\n -formula HCl 1\n -m0 0.04\n -parms " +
                             DumpStream::exact(k) +
                             "\n"
                             "KNOBS\n -iterations " +
                             std::to_string(iterations) + "\nTRANSPORT\n -cells " + last +
                             "\n -shifts 1\n -time_step 1200\n -diffusion_coefficient 0\nEND\n";
  TestRun failing;
  const std::string dumped = failed_dump(failing, start, column);
  SCOPED_TRACE(dumped);

  // The water that enters a column of several cells reacts for half the step before it moves on,
  // and fails in the other half.
  const double seconds = cells > 1 ? 600 : 1200;
  EXPECT_THAT(dumped, HasSubstr("\t-steps " + DumpStream::exact(seconds) + "\n"));
  const std::size_t amount = dumped.find("\t-m   ");
  ASSERT_NE(amount, std::string::npos);
  EXPECT_NEAR(std::stod(dumped.substr(amount + 6)), acidity_left(k, 1200 - seconds), 1e-8);

  TestRun again;
  again.simulate(ACIDITY + dumped);
  EXPECT_NEAR(again.entities.kinetics.bsearch(1)->comps.at(0).m, acidity_left(k, 1200), 1e-8);
}

// Rates at which a trial fails inside the step, but not the equilibrium at its start.
INSTANTIATE_TEST_SUITE_P(Columns, FailedKineticStep,
                         ::testing::Values(Acid{1, 5e-5, 3}, Acid{2, 3e-5, 8}));

struct Host {
  const char* name;
  std::string definitions;
  const char* sorbent;
  const char* sites;
  double moles;  // of the sites
};

void PrintTo(const Host& tested, std::ostream* out) { *out << tested.name; }

class SorbentOnAHost : public ::testing::TestWithParam<Host> {};

/// The sorbent is used without its host, which the dump must still define for it to be read.
TEST_P(SorbentOnAHost, IsDumpedWithTheBlockThatItNames) {
  const std::string rates = "RATES\nRust\n -start\n 10 SAVE PARM(1) * M * TIME\n -end\n";
  const std::string water = "SOLUTION 1\n pH 6.3\n Na 5\n Zn 0.2\n Cl 5.4 charge\n";
  const Host& host = GetParam();
  TestRun failing;
  const std::string dumped =
      failed_dump(failing, rates + water + host.definitions + "END\n",
                  std::string("KNOBS\n -iterations 1\nUSE solution 1\nUSE ") + host.sorbent +
                      " 1\nREACTION 1\n HCl 1\n 4 mmol\nEND\n");
  SCOPED_TRACE(dumped);

  TestRun again;
  again.simulate(rates + dumped);
  EXPECT_NEAR(total(again, host.sites), host.moles, 1e-8 * host.moles);
  const double chloride = failing.moles_in_solution(1, "Cl") + 4e-3;
  EXPECT_NEAR(total(again, "Cl"), chloride, 1e-8 * chloride);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SorbentOnAHost,
    ::testing::Values(Host{"KineticReactant",
                           "KINETICS 1\nRust\n -formula Fe(OH)3 1\n -m 0.01\n -parms 1e-7\n"
                           "SURFACE 1\n Hfo_wOH Rust kine 0.2 5.3e4\n -equilibrate 1\n",
                           "surface", "Hfo_w", 0.2 * 0.01},
                      Host{"Phase",
                           "EQUILIBRIUM_PHASES 1\n Calcite 0 0.02\n"
                           "EXCHANGE 1\n CaX2 Calcite equilibrium_phase 0.05\n -equilibrate 1\n",
                           "exchange", "X", 2 * 0.05 * 0.02}),
    case_name);

}  // namespace
}  // namespace lumivo::testing
