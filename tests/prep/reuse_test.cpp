/*
 * Compares a second reaction calculation that may keep the model of the first with one that is
 * forced to build it again. A Pair carries two definitions; second_reaction reacts both in one
 * TestRun, marks an unknown between them, and returns the last row of numbers together with
 * whether the mark survived. The parameterised test runs this twice, forced and unforced, and
 * compares the rows column by column. The tests at the end instead compare a run of several steps
 * with a run that goes straight to the last one.
 */
#include <cmath>
#include <sstream>

#include "punched.h"

namespace lumivo::testing {
namespace {

const std::string WATERS = R"(
SOLUTION 1
  pH 7.2
  Na 12
  K 1
  Ca 2
  Sr 0.1
  Zn 0.01
  Fe 0.001
  Cl 12 charge
  C(4) 3
  S(6) 1
  O(0) 0.2
SOLUTION 2
  temp 40
  pH 6.1
  Na 3
  K 4
  Ca 6
  Sr 0.4
  Zn 0.05
  Fe 0.002
  Cl 12 charge
  C(4) 8
  S(6) 3
  O(0) 0.4
  -water 0.6
END
)";

const std::string COLUMNS = R"(
SELECTED_OUTPUT
  -reset false
  -high_precision true
  -ph true
  -water true
  -totals Na K Ca Sr Zn Fe C S Si
  -molalities NaX KX CaX2 NaY Hfo_wOH Hfo_sOZn+ Rust_aOH-0.5
  -equilibrium_phases Calcite Gypsum Quartz Ferrihydrite
  -gases CO2(g) O2(g)
  -solid_solutions Aragonite Strontianite Calcite
  -kinetic_reactants Decay
EXCHANGE_MASTER_SPECIES
  Y Y-
EXCHANGE_SPECIES
  Y- = Y-
  Na+ + Y- = NaY
  K+ + Y- = KY
    -log_k 1.5
SURFACE_MASTER_SPECIES
  Rust_a Rust_aOH-0.5
SURFACE_SPECIES
  Rust_aOH-0.5 = Rust_aOH-0.5
  Rust_aOH-0.5 + H+ = Rust_aOH2+0.5
    -log_k 9
    -cd_music 1 0 0
  Rust_aOH-0.5 + Na+ = Rust_aOHNa+0.5
    -log_k -0.5
    -cd_music 0 1 0
RATES
  Decay
  10 SAVE 1e-3 * M * TIME
END
)";

/// Two definitions of reactants; '#' stands for their number.
struct Pair {
  // Becomes the suffix of the test's name, so it must be made of letters and digits and differ
  // within its suite. It may be empty where just a text of the pair is taken, as for "Layer"
  // below.
  const char* name;
  // Whether the unforced second reaction is expected to keep the model of the first.
  bool reused;
  std::string first;
  std::string second;
};

/// The same reactants, with 2 and with 5 in place of each '@'.
Pair amounts(const char* name, const std::string& text) {
  // The replacement also works inside a number: "@e-3" becomes 2e-3 and 5e-3, "0.0@" becomes 0.02
  // and 0.05, "@0" becomes 20 and 50.
  Pair pair{name, true, text, text};
  std::ranges::replace(pair.first, '@', '2');
  std::ranges::replace(pair.second, '@', '5');
  return pair;
}

// With no solution in use, the END closes the definition without reacting it; the reaction is left
// to a simulation of its own.
std::string definition(std::string text, char number) {
  std::ranges::replace(text, '#', number);
  return text + "\nUSE solution none\nEND\n";
}

// Derives the USE lines from the definition itself, so the two cannot drift apart: "SURFACE
// #\n...\n-equilibrate #" with '1' gives USE solution 1 and USE SURFACE 1.
std::string reaction(const std::string& text, char number) {
  std::string uses = sformat("USE solution %c\n", number);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // An option such as "-equilibrate #" ends like a keyword line and is told apart by its dash.
    // An empty line fails the first condition, so line[0] is not read from it.
    if (line.ends_with(" #") && line[0] != '-')
      uses += "USE " + line.substr(0, line.size() - 1) + number + "\n";
  }
  return uses + "END\n";
}

/// The last row of the selected output, and whether the model of the first reaction gave it.
std::pair<std::vector<double>, bool> second_reaction(const Pair& pair, bool afresh) {
  TestRun run;
  run.simulate(COLUMNS + WATERS + definition(pair.first, '1') + definition(pair.second, '2') +
               reaction(pair.first, '1'));
  // The water unknown serves as the marker: its description is blanked here, and it stays blank
  // only if the second reaction does not set up the unknowns again.
  const Unknown* const water = run.model.mass_oxygen_unknown;
  run.model.x[water->number].description = {};  // a new model names its unknowns again
  // With afresh false, this leaves the flag as the model had it.
  run.model.last_model.force_prep |= afresh;
  // Drops the output of the first simulation, so the text read below belongs to the second
  // reaction.
  run.out.clear();
  run.simulate(reaction(pair.second, '2'));

  std::istringstream row(run.out.text(OutputKind::selected_output));
  // Numbers are read up to the first token that is not one. The marker is looked up through the
  // model again, because a new model may have replaced the unknown that `water` points to.
  return {{std::istream_iterator<double>(row), {}}, !run.model.mass_oxygen_unknown->description};
}

class Reuse : public ::testing::TestWithParam<Pair> {};

TEST_P(Reuse, GivesTheAnswerOfAModelBuiltAfresh) {
  const auto [expected, kept] = second_reaction(GetParam(), true);
  const auto [found, reused] = second_reaction(GetParam(), false);
  // Shows that the flag really forced a new model; otherwise two kept models would be compared
  // with each other.
  ASSERT_FALSE(kept);
  EXPECT_EQ(reused, GetParam().reused);
  // Guards against a row that was cut short or could not be read, which would leave the loop with
  // nothing to compare.
  ASSERT_GT(expected.size(), 30);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    // The fixed term lets columns at or near zero pass: an expected 1e-3 allows 1e-9, an expected
    // 0 allows 1e-16.
    EXPECT_NEAR(found[i], expected[i], 1e-6 * std::abs(expected[i]) + 1e-16) << "column " << i;
  }
}

// In these fragments '@' has to be filled by amounts before definition fills '#'. CARBONATES and
// CALCITE hold no '@' and can go into a Pair directly.
const std::string OXIDE = "SURFACE #\nHfo_w @e-4 600 @\nHfo_s @e-6\n-equilibrate #\n";
const std::string RUST = "SURFACE #\nRust_aOH-0.5 @e-4 80 @\n-cd_music\n-equilibrate #\n";
const std::string CARBONATES = "SOLID_SOLUTIONS #\nMixed\n-comp1 Aragonite 0.02\n";
const std::string DECAY = "KINETICS #\nDecay\n-formula NaCl 1 H2O 1\n-m0 @e-3\n-steps 300\n";
const std::string CALCITE = "EQUILIBRIUM_PHASES #\nCalcite 0 0.05\n";

// The second definition keeps the elements, phases and kinds of reactant of the first; amounts,
// temperature, pressure and parameters may change, and the dominant valence state may switch,
// without costing the model.
INSTANTIATE_TEST_SUITE_P(
    SameShape, Reuse,
    ::testing::Values(
        amounts("Reaction", "REACTION #\nNaCl\n@ mmol\nREACTION_TEMPERATURE #\n@0"),
        Pair{"SwitchedBasis", true, "REACTION #\nH2\n6 mmol", "REACTION #\nH2\n0.01 mmol"},
        Pair{"BasisYetToSwitch", true, "REACTION #\nH2\n0.01 mmol", "REACTION #\nH2\n9 mmol"},
        amounts("Phases", "EQUILIBRIUM_PHASES #\nCalcite 0 @e-3\nGypsum 0 @e-3 dissolve_only"),
        amounts("PhaseThatSuppliesAnElement", "EQUILIBRIUM_PHASES #\nQuartz -5 @e-3"),
        amounts("AlternativeFormula", "EQUILIBRIUM_PHASES #\nCalcite 0.5 NaOH @"),
        amounts("FixedPressure", "GAS_PHASE #\n-pressure @\nCO2(g) 1\nO2(g) @"),
        amounts("FixedVolume", "GAS_PHASE #\n-fixed_volume\n-volume @\nCO2(g) 0.@\nO2(g) 0.2"),
        amounts("IdealSolid", CARBONATES + "-comp2 Strontianite @e-3"),
        amounts("NonidealSolid", CARBONATES + "-comp2 Strontianite @e-3\n-parms 1.@ 0.@"),
        amounts("Exchangers", "EXCHANGE #\nNaX @e-3\nKX 0.0@\nNaY 0.00@"),
        amounts("DoubleLayer", OXIDE), amounts("NoElectrostatics", OXIDE + "-no_edl"),
        amounts("DiffuseLayer", OXIDE + "-diffuse_layer @e-9"),
        amounts("DonnanLayer", OXIDE + "-donnan @e-9"), amounts("ThreePlanes", RUST),
        amounts("ThreePlanesAndLayer", RUST + "-donnan"),
        amounts("TwoSurfaces", OXIDE + "Rust_aOH-0.5 @e-4 80 1\n-donnan @e-9"),
        amounts("ExchangerOnAPhase",
                "EQUILIBRIUM_PHASES #\nCalcite 0 0.0@\nEXCHANGE #\nCaX2 Calcite 0.1\n-equil #"),
        amounts("SurfaceOnAPhase",
                "EQUILIBRIUM_PHASES #\nFerrihydrite 0 @e-3\n"
                "SURFACE #\nHfo_wOH Ferrihydrite 0.2 5e4\n-equil #"),
        amounts("ExchangerOnAReactant", DECAY + "EXCHANGE #\nNaX Decay kinetic 0.1\n-equil #"),
        amounts("SurfaceOnAReactant", DECAY + "SURFACE #\nHfo_wOH Decay kinetic 0.1 5e4\n-equil #"),
        Pair{"ExchangerOnARedefinedPhase", true, CALCITE + "EXCHANGE #\nCaX2 Calcite 0.1",
             CALCITE + "EXCHANGE #\nCaX2 Calcite 0.1\nUSE solution none\nEND\n"
                       "EQUILIBRIUM_PHASES #\nCalcite 0 0.049"}),
    [](const auto& instance) { return instance.param.name; });

// Each pair changes something that the model is built on. A new target saturation index counts,
// though it is just a number, 0 against 0.2. "Layer" uses the same amounts on both sides, so
// -donnan is the sole difference.
INSTANTIATE_TEST_SUITE_P(
    OtherShape, Reuse,
    ::testing::Values(
        Pair{"Element", false, "REACTION #\nNaCl\n1 mmol", "REACTION #\nMgCl2\n1 mmol"},
        Pair{"SaturationIndex", false, CALCITE, "EQUILIBRIUM_PHASES #\nCalcite 0.2 0.05"},
        Pair{"GasType", false, "GAS_PHASE #\nCO2(g) 1", "GAS_PHASE #\n-fixed_volume\nCO2(g) 1"},
        Pair{"EndMember", false, CARBONATES + "-comp2 Calcite 0.01",
             CARBONATES + "-comp2 Strontianite 0.01"},
        Pair{"Ideality", false, CARBONATES + "-comp2 Strontianite 0.01",
             CARBONATES + "-comp2 Strontianite 0.01\n-parms 1.5"},
        Pair{"Layer", false, amounts("", OXIDE).first, amounts("", OXIDE).first + "-donnan"},
        Pair{"LinkToAPhase", false, CALCITE + "EXCHANGE #\nCaX2 0.005",
             CALCITE + "EXCHANGE #\nCaX2 Calcite 0.1"}),
    [](const auto& instance) { return instance.param.name; });

TEST(ReusedBrine, GivesTheAnswerOfAModelBuiltAfresh) {
  // Steps are totals rather than increments, so "4" and "0.5 4" both end at 4 mol of NaCl; the
  // second run arrives there from an earlier step.
  const auto last_step = [](const std::string& steps) {
    TestRun run("brines.txt");
    const auto rows = punched_rows(
        run, "SOLUTION 1\nEQUILIBRIUM_PHASES 1\nGypsum 0 1\nREACTION 1\nNaCl\n" + steps,
        {"TOT(\"Ca\")", "ACT(\"H2O\")"});
    return rows.back();
  };
  const std::vector<double> afresh = last_step("4");
  EXPECT_THAT(last_step("0.5 4"), ::testing::ElementsAre(near(afresh[0]), near(afresh[1])));
}

const std::string CALCITE_WATER =
    "SOLUTION 1\nEQUILIBRIUM_PHASES 1\nCalcite\nREACTION_TEMPERATURE 1\n";

// The steps are (29 - 25) / 100 = 0.04 degrees apart. Constants kept because each step is small
// would lag further and further behind; the last step must still match a run made at 29 directly.
TEST(ReusedLogK, FollowsATemperatureThatCreepsUp) {
  const auto creeping = punched(CALCITE_WATER + "25 29 in 101 steps\n", {"-LA(\"H+\")"});
  const auto direct = punched(CALCITE_WATER + "29\n", {"-LA(\"H+\")"});
  EXPECT_NEAR(creeping[0], direct[0], 1e-9);
}

TEST(ReusedLogK, AreThoseOfTheTemperatureOfTheCalculationWhateverCameBefore) {
  const auto last_of = [](const std::string& temperatures) {
    return punched(CALCITE_WATER + temperatures + "\n", {"-LA(\"H+\")", "TOT(\"Ca\")"});
  };
  const std::vector<double> direct = last_of("10.04");
  // The approaches come from 0.04 below, from far above, from 0.001 below, and from 0.001 and then
  // 0.0005 above, so that even a tiny difference in temperature must not leave old constants in
  // use.
  for (const char* before : {"10", "25", "10.039", "10.041 10.0405"}) {
    EXPECT_THAT(last_of(std::string(before) + " 10.04"),
                ::testing::ElementsAre(near(direct[0], 1e-9), near(direct[1], 1e-8)))
        << before;
  }
}

}  // namespace
}  // namespace lumivo::testing
