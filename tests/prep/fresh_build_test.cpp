#include <string>
#include <vector>

#include "support/test_run.h"

namespace lumivo::testing {
namespace {

/// Whether a species can be written in the masters that the model holds, term by term.
bool every_term_in_model(const Species& species) {
  for (const RxnToken& term : species.rxn_secondary.terms()) {
    const Species& own = *term.species;
    const bool in = (own.primary && own.primary->in_model == MasterIn::in) ||
                    (own.secondary && own.secondary->in_model != MasterIn::not_in);
    if (!in) return false;
  }
  return true;
}

/// The species of the database that the model in use must hold, in the order of the database.
std::vector<std::string> expected_species(const Database& db) {
  std::vector<std::string> names;
  for (const Species* species : db.s) {
    const bool may_join = species->type <= SpeciesType::water || species->is_sorbed();
    if (may_join && every_term_in_model(*species)) names.emplace_back(species->name.view());
  }
  return names;
}

std::vector<std::string> flagged_species(const Database& db) {
  std::vector<std::string> names;
  for (const Species* species : db.s) {
    if (species->in_model) names.emplace_back(species->name.view());
  }
  return names;
}

std::vector<std::string> model_species(const Model& model) {
  std::vector<std::string> names;
  for (const Species* species : model.s_x) names.emplace_back(species->name.view());
  return names;
}

// Each builds its model afresh after the one before, with other elements, an exchanger that comes
// and goes, and a column whose kept models take turns before a water of other elements follows.
const std::vector<std::string> PROBLEMS = {
    "SOLUTION 1\n  units mmol/kgw\n  pH 7 charge\n  Ca 1\n  C 2\nEND\n",
    "SOLUTION 2\n  units mmol/kgw\n  pH 7 charge\n  Mg 1\n  Cl 2\nEND\n",
    "SOLUTION 3\n  units mmol/kgw\n  pH 8 charge\n  Na 2\n  S(6) 1\n"
    "EXCHANGE 3\n  X 0.01\n  -equilibrate 3\nEND\n",
    "SOLUTION 0\n  units mmol/kgw\n  pH 7 charge\n  K 2\n  Cl 2\n"
    "SOLUTION 1-7\n  units mmol/kgw\n  pH 7 charge\n  Na 2\n  Cl 2\n"
    "EXCHANGE 1-3\n  X 0.01\n  -equilibrate 1\n"
    "TRANSPORT\n  -cells 3\n  -shifts 3\n  -stagnant 1 1e-5 0.3 0.1\nEND\n",
    "SOLUTION 4\n  units mmol/kgw\n  pH 7 charge\n  Ca 1\n  C 2\nEND\n",
    "SOLUTION 5\n  units mmol/kgw\n  pH 6 charge\n  Fe(2) 0.1\n  Mg 1\n  S(6) 1.1\nEND\n",
};

TEST(FreshBuild, HoldsEverySpeciesWrittenInItsMastersAndNoOther) {
  TestRun run;
  for (const std::string& problem : PROBLEMS) {
    run.simulate(problem);
    const std::vector<std::string> expected = expected_species(run.db);
    EXPECT_EQ(flagged_species(run.db), expected) << problem;
    EXPECT_EQ(model_species(run.model), expected) << problem;
  }
}

}  // namespace
}  // namespace lumivo::testing
