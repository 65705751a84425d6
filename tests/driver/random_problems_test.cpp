#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>

#include "solver/queries.h"
#include "support/files.h"
#include "support/inventory.h"
#include "support/test_run.h"

// Random but physical batch problems. Problem i is the same on every platform. The environment
// variable LUMIVO_RANDOM_PROBLEMS sets how many are run, and LUMIVO_RANDOM_FIRST the number of the
// first, so that one problem can be run by itself.
namespace lumivo::testing {
namespace {

#ifdef NDEBUG
constexpr int DEFAULT_COUNT = 10000;
#else
constexpr int DEFAULT_COUNT = 200;
#endif

/// The standard fixes the output of its engines, but not that of its distributions.
class Dice {
 public:
  explicit Dice(int seed) : engine_(seed) {}

  double uniform(double low, double high) {
    return low + (high - low) * (static_cast<double>(engine_()) + 0.5) / 0x1p32;
  }
  double log_uniform(double low, double high) {
    return std::exp(uniform(std::log(low), std::log(high)));
  }
  bool chance(double probability) { return uniform(0, 1) < probability; }

  template <class T>
  T one_of(std::initializer_list<T> choices) {
    return choices.begin()[engine_() % choices.size()];
  }

 private:
  std::mt19937 engine_;
};

/// A water and its reactants are stored as number 1, react, and are saved as number 2. No
/// expression throws the dice twice, since the order of evaluation would be the compiler's choice.
class Problem {
 public:
  explicit Problem(int seed) : dice_(seed) {
    add_water();
    if (dice_.chance(0.7)) add_minerals();
    if (dice_.chance(0.4)) add_exchanger();
    if (dice_.chance(0.4)) dice_.chance(0.85) ? add_surface() : add_three_plane_surface();
    if (dice_.chance(0.1)) add_gas_phase();
    if (dice_.chance(0.1)) add_solid_solution();
    add_reaction();
  }

  std::string definitions() const { return definitions_ + "USE solution none\nEND\n"; }
  std::string reaction() const { return reaction_ + "END\n"; }
  /// What the irreversible reaction brings in.
  const Inventory& added() const { return added_; }

 private:
  template <class... Args>
  void define(Format<Args...> format, const Args&... args) {
    definitions_ += sformat<Args...>(format, args...) + "\n";
  }

  void begin(const std::string& keyword) {
    define("%s 1", keyword);
    reaction_ += "USE " + keyword + " 1\nSAVE " + keyword + " 2\n";
  }

  /// Answers the molality, which is 0 for a solute that is left out.
  double add_solute(const char* name, double probability, double low, double high) {
    if (!dice_.chance(probability)) return 0;
    const double molality = dice_.log_uniform(low, high);
    define("  %s %.4g", name, molality);
    return molality;
  }

  /// Both states of a couple, which then may give the pe, or the total of their element. Answers
  /// the sum of the molalities.
  double add_redox_element(const char* element, const char* reduced, const char* oxidised,
                           double most, double chance_to_give_pe) {
    if (dice_.chance(0.6)) return add_solute(dice_.one_of({element, oxidised}), 0.7, 1e-8, most);
    const double sum = add_solute(reduced, 1, 1e-8, std::min(most, 1e-3));
    if (dice_.chance(chance_to_give_pe)) define("  redox %s/%s", reduced, oxidised);
    return sum + add_solute(oxidised, 1, 1e-8, most);
  }

  void add_water() {
    begin("SOLUTION");
    tc_ = dice_.uniform(0, 100);
    // Near boiling, pH 12 would be a molal lye.
    const double ph = dice_.uniform(2, std::min(12.0, 13.6 - 0.02 * tc_));
    define("  units mol/kgw\n  temp %.1f\n  pH %.2f", tc_, ph);
    // Within the stability field of water, which narrows on heating.
    define("  pe %.2f", dice_.uniform(0.5, 20 - 0.058 * tc_) - ph);
    if (dice_.chance(0.2)) water_ = dice_.log_uniform(0.01, 10);
    define("  -water %.3g", water_);

    const double salinity = dice_.log_uniform(1e-4, 0.8);
    const double major = salinity / 15;
    for (const char* cation : {"K", "Mg", "Ca"}) add_solute(cation, 0.8, major / 100, major);
    for (const char* trace : {"Sr", "Zn"}) add_solute(trace, 0.4, 1e-9, 1e-4);
    add_solute("O(0)", 0.2, 1e-6, 5e-4);

    // Sodium exceeds the most that the other anions could carry, so chloride can balance.
    constexpr double HYDROXIDE_MARGIN = 2.5;
    const double pkw = 4470.99 / (tc_ + 273.15) - 6.0875 + 0.01706 * (tc_ + 273.15);
    double anions = HYDROXIDE_MARGIN * std::pow(10, ph - pkw);
    anions += 2 * add_solute("C(4)", 0.8, 1e-5, std::max(major, 5e-3));
    anions += 2 * add_solute("Si", 0.5, 1e-6, 1e-3);
    anions += add_solute("Br", 0.2, 1e-7, 1e-3);
    anions += 2 * add_redox_element("S", "S(-2)", "S(6)", major, 0.3);
    anions += add_redox_element("N", "N(-3)", "N(5)", 2e-3, 0.3);
    // At an extreme pH, the pe of an arbitrary iron couple would decompose the water.
    anions += add_redox_element("Fe", "Fe(2)", "Fe(3)", 1e-4, ph > 4 && ph < 8 ? 0.3 : 0);
    balanced_ = dice_.chance(0.7);
    define("  Na %.4g\n  Cl %.4g%s", salinity + anions, salinity, balanced_ ? " charge" : "");
  }

  void add_minerals() {
    begin("EQUILIBRIUM_PHASES");
    const auto add = [this](const char* name) {
      define("  %s 0 %.3g", name, dice_.chance(0.4) ? 0 : water_ * dice_.log_uniform(1e-6, 10));
    };
    add(dice_.one_of({"Calcite", "Gypsum", "Quartz", "Ferrihydrite"}));
    for (const char* name :
         {"Aragonite", "Dolomite", "Siderite", "Strontianite", "Anhydrite", "Celestite"}) {
      if (dice_.chance(0.25)) add(name);
    }
    if (dice_.chance(0.3)) define("  CO2(g) %.2f 1", dice_.uniform(-4, 0));
    if (dice_.chance(0.15)) define("  O2(g) %.2f 1", dice_.uniform(-4, -0.68));
  }

  void add_exchanger() {
    begin("EXCHANGE");
    if (dice_.chance(0.7)) {
      define("  X %.3g\n  -equilibrate 1", dice_.log_uniform(1e-5, 1));
    } else {
      const char* form = dice_.one_of({"NaX", "KX", "CaX2"});
      define("  %s %.3g", form, dice_.log_uniform(1e-5, 0.3));
    }
  }

  void add_surface() {
    begin("SURFACE");
    const double iron = dice_.log_uniform(1e-5, 3e-3);  // mol, of 89 g each
    define("  Hfo_wOH %.3g 600 %.3g\n  Hfo_sOH %.3g", 0.2 * iron, 89 * iron, 0.005 * iron);
    // The integrated layer exists only in a neutral solution.
    const char* integrated = balanced_ ? "-diffuse_layer 1e-8" : "";
    const std::string_view model =
        dice_.one_of({"", "", "-no_edl", "-donnan 1e-8", "-donnan debye_lengths 2", integrated});
    define("  %s", model);
    // A layer that has not been filled would bring water of its own into the reaction.
    const bool has_layer = model.starts_with("-d");
    if (has_layer || dice_.chance(0.7)) define("  -equilibrate 1");
    if (has_layer && dice_.chance(0.3)) define("  -only_counter_ions");
  }

  /// An invented oxide.
  void add_three_plane_surface() {
    define("%s", R"(SURFACE_MASTER_SPECIES
  Ox_a Ox_aOH-0.5
SURFACE_SPECIES
  Ox_aOH-0.5 = Ox_aOH-0.5; -cd_music 0 0 0
  Ox_aOH-0.5 + H+ = Ox_aOH2+0.5; -log_k 8.5; -cd_music 1 0 0
  Ox_aOH-0.5 + Na+ = Ox_aOHNa+0.5; -log_k -0.7; -cd_music 0 1 0
  Ox_aOH-0.5 + H+ + Cl- = Ox_aOH2Cl-0.5; -log_k 8; -cd_music 1 -1 0
  Ox_aOH-0.5 + Ca+2 = Ox_aOHCa+1.5; -log_k 3; -cd_music 0.3 1.7 0)");
    begin("SURFACE");
    const double grams = dice_.log_uniform(0.01, 3);
    define("  Ox_aOH-0.5 %.3g 80 %.3g", 5e-4 * grams, grams);
    define("  -cd_music\n  -capacitances 1 3\n  -equilibrate 1");
    define("  %s", dice_.one_of({"", "", "-donnan 1e-9", "-donnan 1e-9\n  -only_counter_ions"}));
  }

  void add_gas_phase() {
    begin("GAS_PHASE");
    define("  %s", dice_.one_of({"-fixed_pressure", "-fixed_volume"}));
    define("  -volume %.3g\n  -temperature %.1f", dice_.log_uniform(0.01, 2), tc_);
    define("  CO2(g) %.3g", dice_.log_uniform(1e-4, 0.5));
    define("  N2(g) %.3g", dice_.uniform(0.1, 0.8));
    if (dice_.chance(0.5)) define("  O2(g) %.3g", dice_.log_uniform(1e-3, 0.2));
  }

  void add_solid_solution() {
    begin("SOLID_SOLUTIONS");
    define("  Carbonate");
    const bool ideal = dice_.chance(0.5);
    const bool present = dice_.chance(0.6);
    define("  -comp%s Aragonite %.3g", ideal ? "" : "1", present * dice_.log_uniform(1e-4, 0.1));
    define("  -comp%s Strontianite %.3g", ideal ? "" : "2",
           present * dice_.log_uniform(1e-6, 1e-3));
    if (!ideal) define("  -Gugg_nondim %.2f 0", dice_.uniform(-1, 1.8));
  }

  void add_reaction() {
    struct Reagent {
      const char* formula;
      Inventory elements;
    };
    const Reagent reagent = dice_.one_of<Reagent>({
        {"HCl", {{"H", 1}, {"Cl", 1}}},
        {"NaOH", {{"Na", 1}, {"O", 1}, {"H", 1}}},
        {"CaCl2", {{"Ca", 1}, {"Cl", 2}}},
        {"FeSO4", {{"Fe", 1}, {"S", 1}, {"O", 4}}},
        {"CH2O", {{"C", 1}, {"H", 2}, {"O", 1}}},
        {"O2", {{"O", 2}}},
    });
    const int nanomoles = static_cast<int>(dice_.log_uniform(10, 3e6));
    reaction_ += sformat("REACTION\n  %s 1\n  %de-9\n", reagent.formula, nanomoles);
    for (const auto& [element, coef] : reagent.elements) added_[element] = coef * nanomoles * 1e-9;
    if (dice_.chance(0.2)) {
      reaction_ += sformat("REACTION_TEMPERATURE\n  %.1f\n", dice_.uniform(0, 100));
    }
  }

  Dice dice_;
  double tc_ = 0;
  double water_ = 1;  // kg
  bool balanced_ = false;
  std::string definitions_;
  std::string reaction_;
  Inventory added_;
};

/// To ten times the solver's tolerance, which for the charge is a share of the ionic strength. The
/// water of a layer that follows the Debye length settles to one part in a million only.
void expect_conserved(TestRun& run, Inventory before) {
  Inventory after = cell_inventory(run.entities, 2);
  for (const auto& entry : after) before[entry.first];
  const Solution& water = *run.entities.solution.bsearch(2);
  const Surface* surface = run.entities.surface.bsearch(2);
  const double tolerance = surface && surface->debye_lengths > 0 ? 2e-6 : 1e-7;
  for (const auto& [name, amount] : before) {
    const double scale = name == "charge" ? water.mu * water.mass_water : std::abs(amount);
    EXPECT_NEAR(after[name], amount, tolerance * scale + 1e-14) << name;
  }
}

/// No mineral is supersaturated, and those that are left are saturated.
void expect_minerals_settled(TestRun& run) {
  const PpAssemblage* assemblage = run.entities.pp_assemblage.bsearch(2);
  if (!assemblage) return;
  for (const PurePhase& mineral : assemblage->pure_phases) {
    const double excess = saturation_index(run.msg, mineral.phase, mineral.name) - mineral.si;
    EXPECT_LT(mineral.moles > 0 ? std::abs(excess) : excess, 1e-7) << mineral.name.str();
  }
}

/// No composition of the solid solution is supersaturated.
void expect_solid_solution_settled(TestRun& run) {
  const SSAssemblage* assemblage = run.entities.s_s_assemblage.bsearch(2);
  if (!assemblage) return;
  const SS& s_s = assemblage->s_s[0];
  const double si1 = saturation_index(run.msg, s_s.comps[0].phase, "");
  const double si2 = saturation_index(run.msg, s_s.comps[1].phase, "");
  double affinity = -HUGE_VAL;
  for (double x = 0.0005; x < 1; x += 0.001) {
    const double mixing = (1 - x) * std::log(1 - x) + x * std::log(x) + s_s.a0 * x * (1 - x);
    affinity = std::max(affinity, ((1 - x) * si1 + x * si2) * std::log(10) - mixing);
  }
  EXPECT_LT(affinity, 1e-6) << "solid solution";
}

/// Answers whether the problem converged.
bool solve_and_check(const Problem& problem, TestRun& run) {
  if (run.try_simulate(problem.definitions()) != 0) return false;
  Inventory before = cell_inventory(run.entities, 1);
  for (const auto& [element, moles] : problem.added()) before[element] += moles;
  if (run.try_simulate(problem.reaction()) != 0) return false;
  expect_conserved(run, before);
  expect_minerals_settled(run);
  expect_solid_solution_settled(run);
  return true;
}

TEST(RandomProblems, ConvergeAndConserveOrElseReportAnError) {
  const char* setting = std::getenv("LUMIVO_RANDOM_PROBLEMS");
  const int count = setting ? std::atoi(setting) : DEFAULT_COUNT;
  const char* first_setting = std::getenv("LUMIVO_RANDOM_FIRST");
  const int first = first_setting ? std::atoi(first_setting) : 0;
  const ScratchFolder folder;
  int failed = 0;
  int retried = 0;
  for (int seed = first; seed < first + count; ++seed) {
    const Problem problem(seed);
    const std::string text =
        sformat("# Problem %d\n", seed) + problem.definitions() + problem.reaction();
    SCOPED_TRACE(text);
    TestRun run("waters.txt", false);
    const bool converged = solve_and_check(problem, run);
    EXPECT_EQ(run.out.errors().empty(), converged) << run.out.errors();
    retried += converged && contains(run.out.warnings(), "Trying");
    failed += !converged;
    if (!converged) std::cout << text << run.out.errors();
  }
  std::cout << sformat("Of %d problems %d needed other settings and %d failed.\n", count, retried,
                       failed);
  EXPECT_LE(failed, (count + 9999) / 10000);
}

}  // namespace
}  // namespace lumivo::testing
