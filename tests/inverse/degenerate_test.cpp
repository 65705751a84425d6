#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "inverse/inverse_run.h"

// Problems whose tableaux are degenerate: most right-hand sides are zero, pivots tie and some are
// barely above the tolerance. Each of these problems has a model.
namespace lumivo::testing {
namespace {

const std::string SALTS = R"(
PHASES
Sylvite
    KCl = K+ + Cl-
    -log_k 0.9
Epsomite
    MgSO4:7H2O = Mg+2 + SO4-2 + 7H2O
    -log_k -1.88
Mirabilite
    Na2SO4:10H2O = 2Na+ + SO4-2 + 10H2O
    -log_k -1.11
Bischofite
    MgCl2:6H2O = Mg+2 + 2Cl- + 6H2O
    -log_k 4.45
Vapour
    H2O = H2O
    -log_k 1.5
)";

/// Four waters, of which the last is a mixture of the others with three salts.
const std::string STRONTIUM_WATERS = R"(
SOLUTION 1
    -units mol/kgw
    -water 0.698592160200312
    -pH 7 charge
    -temp 25
    C(4) 0.000784680460289819
    Ca 0.000361505518067708
    Cl 0.00162252164029043
    K 0.0006159533986234
    Mg 5.43708532948819e-05
    Na 0.000142157029391791
    S(6) 7.12524372269828e-05
    Sr 0.000375391452548223
SOLUTION 2
    -units mol/kgw
    -water 2.97021371995052
    -pH 7 charge
    -temp 25
    C(4) 0.000673524390729437
    Ca 0.000338768420818369
    Cl 0.000315740823315254
    K 0.000827731734921062
    Na 0.00127005640509661
    S(6) 0.000928595671483252
SOLUTION 3
    -units mol/kgw
    -water 0.949873798106345
    -pH 7 charge
    -temp 25
    C(4) 0.00118261846464592
    Ca 0.0016241628083201
    Cl 0.0159978305379823
    K 0.000776815636254825
    Mg 0.00177497987318263
    Na 0.000477037221076626
    Sr 0.00456318211569844
SOLUTION 4
    -units mol/kgw
    -water 3.63079751098844
    -pH 7 charge
    -temp 25
    C(4) 0.000896540145839959
    Ca 0.000672222833202734
    Cl 0.00384836024468927
    K 9.94512226351276e-05
    Mg 0.000672189185678418
    Na 0.000924935381806525
    S(6) 0.000787783128246733
    Sr 0.00130780116226745
INVERSE_MODELING 1
    -solutions 1 2 3 4
    -uncertainty 0.1
    -range
    -balances
        C
        Ca
        Cl
        K
        Mg
        Na
        S
        Sr
        pH 0.05
    -phases
        Epsomite 
        Sylvite 
        Calcite
)";

/// Three waters, of which the last is the others with salts and exchange, without any adjustment.
const std::string SILICA_WATERS = R"(
SOLUTION 1
    -units mol/kgw
    -water 1.07152934971134
    -pH 7 charge
    -temp 25
    C(4) 0.00260303863667892
    Ca 6.91616481577945e-05
    Cl 0.000597257118491141
    Na 0.00325008474925032
    S(6) 0.000238268652286742
SOLUTION 2
    -units mol/kgw
    -water 1.77020157867713
    -pH 7 charge
    -temp 25
    C(4) 0.00119457666373131
    Ca 0.000129032461640075
    Cl 0.00239340227664679
    K 0.000121604689221726
    Mg 7.59967671364236e-05
    Na 0.00327340051450496
    S(6) 0.000212264840206745
SOLUTION 3
    -units mol/kgw
    -water 1.33729609243281
    -pH 7 charge
    -temp 25
    C(4) 0.00224251076114881
    Ca 0.000724770758179988
    Cl 0.00243109163558296
    K 0.00099393496439191
    Mg 5.93336288939288e-05
    Na 0.00492713207333342
    S(6) 0.00154941334673683
    Si 0.000318977150236699
INVERSE_MODELING 1
    -solutions 1 2 3
    -uncertainty 0.02
    -range
    -balances
        C
        Ca
        Cl
        K
        Mg
        Na
        S
        Si
        pH 0.05
    -phases
        Celestite 
        Quartz 
        Vapour 
        Mirabilite 
        Strontianite dissolve
        MgX2 dissolve
        Halite 
        CaX2 dissolve
        Gypsum 
        Sylvite 
        Bischofite 
        Epsomite
)";

/// Four waters whose first problem cycles under pivot rules that do not prevent it.
const std::string SULFATE_WATERS = R"(
SOLUTION 1
    -units mol/kgw
    -water 2.93612463684831
    -pH 7 charge
    -temp 25
    C(4) 0.00263640399454747
    Ca 0.00057521023150462
    K 0.000252664139960432
    Na 0.000148423351451419
    Sr 0.000144126106052817
SOLUTION 2
    -units mol/kgw
    -water 1
    -pH 7 charge
    -temp 25
    C(4) 0.000763938502693569
    Cl 0.00691628072885125
    K 0.000233562476081434
    Mg 0.00409058233028549
    S(6) 0.000479076468179264
SOLUTION 3
    -units mol/kgw
    -water 1
    -pH 7 charge
    -temp 25
    C(4) 0.00138144604413514
    Ca 0.00363494413630581
    Cl 0.00210175802059311
    K 0.0029174163968222
    Mg 5.91411655976989e-05
    Na 0.00119139435637572
    S(6) 0.00425818023515796
    Sr 6.47471673488892e-05
SOLUTION 4
    -units mol/kgw
    -water 3.77325951694181
    -pH 7 charge
    -temp 25
    C(4) 0.0021133131072736
    Ca 0.00132645459698311
    Cl 0.00221011676408265
    K 0.00094347513197569
    Mg 0.000924568975092492
    Na 0.000672343898949821
    S(6) 0.00121319350098508
    Sr 9.62833721453932e-05
INVERSE_MODELING 1
    -solutions 1 2 3 4
    -uncertainty 0.05
    -range
    -balances
        C
        Ca
        Cl
        K
        Mg
        Na
        S
        Sr
        pH 0.1
    -phases
        Strontianite 
        Epsomite 
        Sylvite 
        CaX2 
        Gypsum 
        Vapour 
        CO2(g) 
        Halite
)";

/// The adjusted amount of an element in each solution of the first model that the report shows: the
/// last word of a line "element  original  +  adjustment  =  adjusted" under "Solution n: ".
std::map<int, double> first_adjusted(const std::string& report, const std::string& element) {
  std::map<int, double> adjusted;
  std::istringstream lines(report.substr(0, report.find("Sum of residuals")));
  std::optional<int> solution;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream header(line);
    std::string word, colon;
    int number = 0;
    if (header >> word >> number >> colon && word == "Solution" && colon == ":") {
      solution = number;
      continue;
    }
    std::istringstream words(line);
    std::string name, original, plus, change, equals, amount;
    if (solution && words >> name >> original >> plus >> change >> equals >> amount &&
        name == element && plus == "+" && equals == "=" && !adjusted.contains(*solution)) {
      adjusted[*solution] = std::stod(amount);
    }
  }
  return adjusted;
}

TEST(InverseDegenerate, TheFirstModelIsTheBestFitAndKeepsEveryBalance) {
  TestRun run;
  run.simulate(SALTS + STRONTIUM_WATERS + SELECT_MODELS);
  ModelRow model = models_of(run).at(0);
  // By an independent solve of the same linear problem.
  EXPECT_NEAR(model["Sum_resid"], 1.969, 1e-3);

  // No phase holds strontium: the final water is the mixture of the others.
  const std::map<int, double> strontium = first_adjusted(run.out.report(), "Sr");
  ASSERT_EQ(strontium.size(), 4U);
  double mixed = 0;
  for (int k = 1; k <= 3; ++k) mixed += model[sformat("Soln %d", k)] * strontium.at(k);
  EXPECT_NEAR(mixed, strontium.at(4), 2e-3 * strontium.at(4));

  const std::string& report = run.out.report();
  const std::size_t redox = report.find("Redox mole transfers:");
  EXPECT_FALSE(contains(report.substr(redox, report.find("Sum of residuals") - redox), "S("));
}

TEST(InverseDegenerate, ASetThatFitsWithoutAdjustmentIsAModel) {
  for (const std::string option : {"", "-minimal"}) {
    SCOPED_TRACE(option);
    TestRun run;
    run.simulate(SALTS + SILICA_WATERS + "    " + option + "\n" + SELECT_MODELS);
    EXPECT_FALSE(contains(run.out.report(), "Number of models found: 0\n"));
    EXPECT_FALSE(contains(run.out.report(), "Roundoff"));
    double least = HUGE_VAL;
    for (ModelRow& model : models_of(run)) least = std::min(least, model["Sum_resid"]);
    EXPECT_LT(least, 1e-8);
  }
}

TEST(InverseDegenerate, DegeneratePivotsDoNotCycle) {
  TestRun run;
  EXPECT_EQ(run.try_simulate(SALTS + SULFATE_WATERS + SELECT_MODELS), 0) << run.out.errors();
  EXPECT_FALSE(models_of(run).empty());
}

/// Three waters, of which the last is nearly the first diluted, with a little of the second.
const std::string CHLORIDE_WATERS = R"(
SOLUTION 1
    -units mol/kgw
    -water 1
    -pH 7 charge
    -temp 25
    Ca 0.00178552150581796
    Cl 0.00923571203380262
    K 0.00215148210930116
    Mg 0.00112689165753734
    Na 0.00103268984278894
    S(6) 0.000546075877075461
    Sr 0.000659432754576422
SOLUTION 2
    -units mol/kgw
    -water 0.700794165673145
    -pH 7 charge
    -temp 25
    Cl 0.000648002831329023
    K 0.000437396489840563
    Mg 0.000306965081741351
    Na 0.00011485647165769
    S(6) 0.000259090146825966
SOLUTION 3
    -units mol/kgw
    -water 0.944606740144289
    -pH 7 charge
    -temp 25
    Ca 0.00155458167323683
    Cl 0.00812496927225105
    K 0.00192977766920689
    Mg 0.0010959732702103
    Na 0.00091397593904638
    S(6) 0.000584088655896879
    Sr 0.00057414154444864
INVERSE_MODELING 1
    -solutions 1 2 3
    -uncertainty 0.1
    -range
    -balances
        Ca
        Cl
        K
        Mg
        Na
        S
        Sr
    -phases
        Halite precipitate
        Epsomite 
        Bischofite 
)";

TEST(InverseDegenerate, EachModelShowsTheTransfersOfItsOwnSolveWithinItsRanges) {
  TestRun run;
  run.simulate(SALTS + CHLORIDE_WATERS + SELECT_MODELS);
  const std::vector<ModelRow> models = models_of(run);
  EXPECT_GT(models.size(), 3U);
  for (ModelRow model : models) {
    for (const auto& [heading, value] : ModelRow(model)) {
      if (heading.ends_with(" min") || heading.ends_with(" max") || heading.starts_with("Sum") ||
          heading == "MaxFracErr") {
        continue;
      }
      // A member that the model does without has no trace left.
      EXPECT_FALSE(value != 0 && std::abs(value) < 1e-9) << heading;
      EXPECT_GE(value, model[heading + " min"] - 1e-12) << heading;
      EXPECT_LE(value, model[heading + " max"] + 1e-12) << heading;
    }
  }
}

/// A water of whole tenths of mmol/kgw, neutral by construction, and a final water made from it by
/// dissolving and precipitating known amounts of neutral salts and carbon dioxide, in the same mass
/// of water. With the known transfers every balance closes exactly, so the best model needs no
/// adjustment.
struct SaltProblem {
  std::string text;
  std::vector<double> transfers;  // mmol/kgw of each phase, as SALT_NAMES orders them
};

constexpr int COUNT_ELEMENTS = 7;  // Na, K, Ca, Mg, Cl, S(6), C(4)
const char* const SALT_NAMES[] = {"Halite",     "Sylvite", "Anhydrite", "Bischofite",
                                  "Thenardite", "Calcite", "CO2(g)"};
/// The moles of each element in each phase.
constexpr double SALT_ELEMENTS[][COUNT_ELEMENTS] = {
    {1, 0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 1, 0}, {0, 0, 0, 1, 2, 0, 0},
    {2, 0, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1}};

SaltProblem random_salt_problem(std::mt19937& random, double water) {
  const auto tenths = [&](int low, int high) { return 0.1 * (low + int(random() % (high - low))); };
  using Water = std::array<double, COUNT_ELEMENTS>;
  Water first = {tenths(1, 50), tenths(1, 20), tenths(1, 30), tenths(1, 30), 0, 0, tenths(5, 40)};
  first[5] = tenths(1, int(10 * std::min(first[2], first[3])) + 1);
  // Bicarbonate makes up what the strong anions leave of the charge.
  const double alkalinity = tenths(1, int(10 * std::min(first[6], first[0] + first[1])) + 1);
  first[4] = first[0] + first[1] + 2 * first[2] + 2 * first[3] - 2 * first[5] - alkalinity;
  SaltProblem made;
  Water last = first;
  for (const auto& salt : SALT_ELEMENTS) {
    // Up to a fifth of what the water holds of the scarcest part of the phase may leave.
    double scarcest = HUGE_VAL;
    for (int e = 0; e < COUNT_ELEMENTS; ++e) {
      if (salt[e] > 0) scarcest = std::min(scarcest, first[e] / salt[e]);
    }
    const double transfer = std::round(10 * scarcest * (tenths(0, 12) - 0.2)) / 10;
    made.transfers.push_back(transfer);
    for (int e = 0; e < COUNT_ELEMENTS; ++e) last[e] += transfer * salt[e];
  }
  const auto water_text = [&](int number, const Water& c) {
    return sformat(
        "SOLUTION %d\n -units mmol/kgw; -water %g; pH 7 charge; pe 8\n"
        " Na %.10g; K %.10g; Ca %.10g; Mg %.10g; Cl %.10g; S(6) %.10g; C(4) %.10g\n",
        number, water, c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
  };
  made.text = R"(PHASES
    Sylvite; KCl = K+ + Cl-; -log_k 0.9
    Bischofite; MgCl2 = Mg+2 + 2Cl-; -log_k 4.5
    Thenardite; Na2SO4 = 2Na+ + SO4-2; -log_k -0.2
)" + water_text(1, first) +
              water_text(2, last) +
              "INVERSE_MODELING; -solutions 1 2; -uncertainty 0.02; -mineral_water false\n"
              " -balances Na; K; Ca; Mg; Cl; S; C; pH 0.02\n -phases";
  for (const char* salt : SALT_NAMES) made.text += sformat(" %s;", salt);
  made.text += "\n";
  return made;
}

TEST(InverseDegenerate, TheModelsDoNotDependOnTheMassOfWater) {
  for (const double water : {1.0, 1e3, 1e5}) {
    SCOPED_TRACE(water);
    std::mt19937 random(7);
    for (int trial = 0; trial < 150; ++trial) {
      SCOPED_TRACE(trial);
      const SaltProblem problem = random_salt_problem(random, water);
      TestRun run;
      const bool solved = run.try_simulate(problem.text + SELECT_MODELS) == 0;
      EXPECT_TRUE(solved) << problem.text << run.out.errors();
      const std::vector<ModelRow> models = solved ? models_of(run) : std::vector<ModelRow>();
      EXPECT_FALSE(solved && models.empty()) << problem.text;
      if (models.empty()) continue;
      ModelRow model = models.front();
      EXPECT_NEAR(model["Sum_resid"], 0, 1e-6) << problem.text;
      EXPECT_NEAR(model["Soln 1"], 1, 1e-6);
      for (std::size_t p = 0; p < std::size(SALT_NAMES); ++p) {
        EXPECT_NEAR(model[SALT_NAMES[p]], problem.transfers[p] * 1e-3 * water, 1e-8 * water)
            << SALT_NAMES[p];
      }
    }
  }
}

}  // namespace
}  // namespace lumivo::testing
