#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "prep/tidy.h"
#include "punched.h"
#include "store/constants.h"

// Every allocation of this program is counted, so that a test can see what a step asks for. All
// the forms are replaced, so that what one allocates another may release.
namespace {
std::atomic<long> allocations = 0;

void* counted(std::size_t size) noexcept {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}

void* counted_or_throw(std::size_t size) {
  if (void* memory = counted(size)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted_or_throw(size); }
void* operator new[](std::size_t size) { return counted_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace lumivo::testing {
namespace {

// A database keyword has the database prepared again; what the first preparation built is reused.
TEST(TidyAgain, AnUnchangedDatabaseReusesTheStorageOfTheFirst) {
  TestRun run;
  KeywordCounts rates;
  rates.add(Block::rates);
  tidy_model(run, run.model, rates);
  const long before = allocations;
  tidy_model(run, run.model, rates);
  EXPECT_LT(allocations - before, 20) << "of " << run.db.s.size() << " species";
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
  const double heating = 10 / (R_KJ * std::log(10)) * (1 / T_REFERENCE - 1 / 323.15);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(rows[0][0], -3 + heating, 1e-9);
  EXPECT_NEAR(rows[1][0], 0.5, 1e-9);
}

}  // namespace
}  // namespace lumivo::testing
