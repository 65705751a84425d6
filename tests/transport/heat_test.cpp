#include <cmath>

#include "transport/inventory.h"

namespace lumivo::testing {
namespace {

std::string water(const std::string& cells, double tc, double kg = 1) {
  return sformat("SOLUTION %s\n temp %g\n -water %.10g\n Na 1\n Cl 1\n", cells, tc, kg);
}

double temperature(TestRun& run, int cell) { return run.entities.solution.bsearch(cell)->tc; }

TEST(Heat, AFrontCarriesTheHeatOfItsWaterIntoTheSolidsBehindIt) {
  // Each shift brings in a cell's water 30 degrees warmer; the solids hold as much heat as the
  // water when the retardation is 2, and the flux ends conduct none.
  struct Case {
    const char* name;
    std::string options;
    int inflow;
    int outflow;
  };
  const Case cases[] = {
      {"Forward", " -diffc 0\n", 0, 41},
      {"Backward", " -diffc 0\n -flow_direction back\n", 41, 0},
      {"WithDiffusion", " -diffc 1e-9\n", 0, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRun run("tracers.txt");
    run.simulate(water(std::to_string(c.inflow), 40) + water(std::to_string(c.outflow), 10) +
                 water("1-40", 10) +
                 "TRANSPORT\n -cells 40\n -lengths 40*0.005\n -dispersivities 40*0\n -shifts 20\n"
                 " -time_step 600\n -thermal_diffusion 2 5e-8\n" +
                 c.options);
    double warmth = 0;
    for (int cell = 1; cell <= 40; ++cell) warmth += temperature(run, cell) - 10;
    EXPECT_NEAR(warmth, 20 * 30 / 2.0, 1e-6);
    const int middle = c.inflow == 0 ? 10 : 31;
    EXPECT_GT(temperature(run, middle), 25);
    EXPECT_LT(temperature(run, c.inflow == 0 ? middle + 1 : middle - 1), 25);
  }
}

TEST(Heat, ConductsAsErfcFromAWarmEndWithAndWithoutMulticomponentDiffusion) {
  // T = T0 + (T1 - T0) erfc(x / (2 sqrt(D t / R))), with D = 5e-9 m2/s, t = 7200 s and R = 2.
  for (const std::string mixing : {" -diffc 1e-10\n", " -multi_d true 1e-9 0.3 0 1\n"}) {
    SCOPED_TRACE(mixing);
    TestRun run("tracers.txt");
    run.simulate(water("0", 40) + water("1-100", 10) +
                 "TRANSPORT\n -cells 100\n -lengths 100*0.001\n -flow_direction diffusion_only\n"
                 " -boundary_conditions constant closed\n -shifts 4\n -time_step 1800\n"
                 " -thermal_diffusion 2 5e-9\n" +
                 mixing);
    const double spread = 2 * std::sqrt(5e-9 * 7200 / 2);
    for (const int cell : {1, 3, 6, 10}) {
      const double x = (cell - 0.5) * 0.001;
      EXPECT_NEAR(temperature(run, cell), 10 + 30 * std::erfc(x / spread), 0.3) << cell;
    }
  }
}

TEST(Heat, AStagnantZoneOfLessWaterTakesItsShareOfTheHeat) {
  // Three parts of water at 40 C and one at 10 C: 32.5 C on average, however far they have mixed.
  for (const double exchange : {1e-5, 1e-3}) {
    TestRun run("tracers.txt");
    run.simulate(water("1-3", 40, 1.5) + water("5-7", 10, 0.5) +
                 sformat("TRANSPORT\n -cells 3\n -lengths 3*0.01\n -flow_direction diffusion_only\n"
                         " -boundary_conditions closed closed\n -diffc 1e-9\n -shifts 12\n"
                         " -time_step 3600\n -stagnant 1 %g 0.3 0.1\n",
                         exchange));
    for (const int cell : {1, 2, 3}) {
      const double mean = (3 * temperature(run, cell) + temperature(run, cell + 4)) / 4;
      EXPECT_NEAR(mean, 32.5, 1e-9) << exchange << " " << cell;
    }
    EXPECT_LT(temperature(run, 1) - temperature(run, 5), 30);
  }
}

}  // namespace
}  // namespace lumivo::testing
