#include <string>
#include <vector>

#include "driver/run.h"
#include "input/line_source.h"
#include "support/counting/allocations.h"
#include "support/files.h"

namespace lumivo::testing {
namespace {

/// A run whose text goes nowhere, as from R without a report file.
class QuietRun : public Run {
 public:
  QuietRun() : Run(false) {
    StreamLineSource source(characters_of(test_data("waters.txt")));
    EXPECT_EQ(stage([&] { read_database(source); }), 0);
  }

  /// The allocations of the simulations of a problem, written as in a file.
  long long allocations_of(const std::string& problem) {
    StreamLineSource source(characters_of(problem));
    const long long before = allocations_so_far();
    EXPECT_EQ(stage([&] { run_simulations(source); }), 0);
    return allocations_so_far() - before;
  }
};

// A colloid that carries zinc flows in through a sand whose oxide holds zinc as well. Once the
// column has taken up the inflow, every shift moves the same records from cell to cell.
const std::string COLLOID_COLUMN = R"(
SURFACE_MASTER_SPECIES
  Col_w Col_wOH
SURFACE_SPECIES
  Col_wOH = Col_wOH
  Col_wOH = Col_wO- + H+
    -log_k -8
  Col_wOH + Zn+2 = Col_wOZn+ + H+
    -log_k 0.5
PRINT
  -reset false
  -status false
SOLUTION 0-4
  pH 7
  Na 7
  Zn 1e-4
  Cl 7 charge
SURFACE 0 Colloid
  Col_w 1e-4 300 0.05 dw 1e-12
  -donnan 1e-9
  -equilibrate 0
SURFACE 1-4 Colloid in a coated sand
  Col_w 1e-4 300 0.05 dw 1e-12
  Hfo_w 2e-4 600 0.09
  Hfo_s 5e-6
  -donnan 1e-9
  -equilibrate 0
END
)";

// Salt water flushes a sand whose oxide has a diffuse layer that is integrated in every cell.
const std::string LAYER_COLUMN = R"(
PRINT
  -reset false
  -status false
SOLUTION 0
  pH 7
  Na 7
  Ca 0.4
  Cl 7 charge
SOLUTION 1-4
  pH 7.8
  Ca 1.2
  Mg 0.3
  Cl 3 charge
SURFACE 1-4
  Hfo_wOH 2e-4 600 0.09
  Hfo_sOH 5e-6
  -diffuse_layer 1e-8
  -equilibrate 1
END
)";

TEST(SteadyColumn, MovesSurfacesWithoutAllocatingOnceItsRecordsHaveTheirRoom) {
  const std::string column =
      " -cells 3\n -lengths 0.01\n -dispersivities 0.002\n -time_step 3600\n -multi_d true\n";
  for (const std::string& kind :
       {COLLOID_COLUMN, COLLOID_COLUMN + "EXCHANGE 1-3\n X 0.01\n -equilibrate 1\nEND\n",
        LAYER_COLUMN}) {
    std::vector<long long> counts;
    for (const int shifts : {2, 6}) {
      QuietRun run;
      run.allocations_of(kind + "TRANSPORT\n -shifts 6\n" + column);
      counts.push_back(run.allocations_of(sformat("TRANSPORT\n -shifts %d\n", shifts)));
    }
    EXPECT_GT(counts[0], 0);  // reading and the first shifts
    EXPECT_EQ(counts[1], counts[0]) << "in four shifts more";
  }
}

}  // namespace
}  // namespace lumivo::testing
