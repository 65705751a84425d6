/*
 * Prepares the model twice within one run and checks both what the second preparation allocates
 * and which reaction a redefined species is left with.
 */
#include <cmath>

#include "prep/tidy.h"
#include "punched.h"
#include "store/constants.h"
#include "support/counting/allocations.h"

namespace lumivo::testing {
namespace {

// A database keyword has the database prepared again; what the first preparation built is reused.
TEST(TidyAgain, AnUnchangedDatabaseReusesTheStorageOfTheFirst) {
  TestRun run;
  KeywordCounts rates;
  rates.add(Block::rates);
  tidy_model(run, run.model, rates);
  const long long before = allocations_so_far();
  tidy_model(run, run.model, rates);
  EXPECT_LT(allocations_so_far() - before, 20) << "of " << run.db.s.size() << " species";
}

TEST(TidyAgain, ARedefinedReactionLeavesNothingOfTheOldOne) {
  TestRun run;
  const auto rows = punched_rows(run, R"(
    SOLUTION_SPECIES
      K+ + Cl- = KCl
        -log_k -1
      KCl + Cl- = KCl2-
        -log_k -2
        -delta_h 10
    SOLUTION 1
      temp 50
      K 1
      Cl 2
    END
    SOLUTION_SPECIES
      K+ + 2Cl- = KCl2-
        -log_k 0.5
    SOLUTION 1
      temp 50
      K 1
      Cl 2
  )",
                                 {R"(LA("KCl2-") - LA("K+") - 2 * LA("Cl-"))"});
  // The first definition goes by way of KCl, so reducing it to K+ and Cl- adds the log K, -1 - 2 =
  // -3, and the enthalpy term for 50 C (323.15 K). The second row is at 50 C too but has no such
  // term, as -delta_h went with the old definition.
  const double heating = 10 / (R_KJ * std::log(10)) * (1 / T_REFERENCE - 1 / 323.15);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(rows[0][0], -3 + heating, 1e-9);
  EXPECT_NEAR(rows[1][0], 0.5, 1e-9);
}

}  // namespace
}  // namespace lumivo::testing
