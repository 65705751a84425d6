/*
 * Checks that surfaces with a diffusion coefficient travel with the water, disperse and diffuse,
 * while those without one stay in their cells. The input is put together from shared fragments for
 * the fixed and the mobile oxide, the Donnan layer and a three-cell column. Results are read as
 * moles of a site per cell, since the site name tells which oxide it belongs to. The final two
 * tests convert one oxide into the other, first by calling reformat_surf and then by a CHANGE_SURF
 * statement during transport.
 */
#include "transport/inventory.h"
#include "transport/surface_groups.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;

/// Hfom is a second oxide whose name begins like that of the first.
const std::string DEFINITIONS = R"(
SURFACE_MASTER_SPECIES
  Hfom_w Hfom_wOH
  Hfom_s Hfom_sOH
SURFACE_SPECIES
  Hfom_wOH = Hfom_wOH
  Hfom_sOH = Hfom_sOH
  Hfom_wOH + H+ = Hfom_wOH2+
    -log_k 7.29
  Hfom_sOH + H+ = Hfom_sOH2+
    -log_k 7.29
  Hfom_sOH + Zn+2 = Hfom_sOZn+ + H+
    -log_k 0.99
SOLUTION 0-4
  pH 6.5
  Na 10
  Zn 0.01
  Cl 10 charge
)";

// No dw is given here, and that is what keeps this oxide in place.
const std::string FIXED = " Hfo_w 2e-4 600 0.1\n Hfo_s 5e-6\n";
// Any coefficient above zero makes a surface mobile. This one is so small that diffusion adds
// nothing measurable, and movement comes from shifts and dispersion alone.
const std::string MOBILE = " Hfom_w 1e-4 600 0.05 dw 1e-20\n";
const std::string DONNAN = " -donnan 1e-9\n -equil 1\n";
const std::string PLUG_FLOW = "TRANSPORT\n -cells 3\n -multi_d true\n";

// The three cells match the -cells 3 of PLUG_FLOW.
std::vector<double> profile(TestRun& run, const std::string& site) {
  return {moles_in_cell(run, 1, site), moles_in_cell(run, 2, site), moles_in_cell(run, 3, site)};
}

// The tolerance is 1e-7 of the 1e-4 mol of sites that the tests follow.
auto near(std::vector<double> moles) {
  return ::testing::Pointwise(::testing::DoubleNear(1e-11), std::move(moles));
}

TEST(MobileSurface, TravelsPastFixedSitesAndLeavesByEitherKindOfEnd) {
  for (const std::string outlet : {"flux", "constant"}) {
    SCOPED_TRACE(outlet);
    TestRun run;
    run.simulate(DEFINITIONS + "SURFACE 1\n" + MOBILE + DONNAN + "SURFACE 2-3\n" + FIXED + DONNAN +
                 PLUG_FLOW + " -shifts 2\n -bcond flux " + outlet + "\n");
    // Two shifts carry the colloid from cell 1 through cell 2 to cell 3, past the fixed oxide
    // there.
    EXPECT_THAT(profile(run, "Hfom_w"), near({0, 0, 1e-4}));
    // Once its only surface has moved on, a cell has no surface entry at all, rather than an empty
    // one.
    EXPECT_FALSE(run.entities.surface.bsearch(1));

    // The second TRANSPORT block sets only the shifts and relies on the column, the ends and
    // -multi_d from the first.
    run.simulate("TRANSPORT\n -shifts 1\n");
    EXPECT_THAT(profile(run, "Hfom_w"), near({0, 0, 0}));
    EXPECT_THAT(profile(run, "Hfo_w"), near({0, 2e-4, 2e-4}));
    // Cell 4 lies beyond the outlet. It receives the colloid behind a flux end, but a constant end
    // keeps its own content and the colloid simply leaves the system.
    EXPECT_NEAR(moles_in_cell(run, 4, "Hfom_w"), outlet == "flux" ? 1e-4 : 0, 1e-11);
  }
}

// In units of 1e-4 mol, the first shift gives 1, 0, 0 and the exchange turns this into 0.8, 0.2,
// 0. The second shift gives 1, 0.8, 0.2 and the exchange 0.96, 0.72, 0.32.
TEST(MobileSurface, FlowsInAtEveryShiftAndDispersesLikeTheWater) {
  TestRun run;
  run.simulate(DEFINITIONS +
               "END\nSOLUTION 0\n pH 6.5\n Na 10\n K 0.1\n Cl 10 charge\nSURFACE 0\n" + MOBILE +
               " -donnan 1e-9\n -equil 0\n" + PLUG_FLOW + " -shifts 2\n -disp 0.2\n");
  // Two shifts, each followed by an exchange of 0.2 between neighbours.
  EXPECT_THAT(profile(run, "Hfom_w"), near({0.96e-4, 0.72e-4, 0.32e-4}));
  // The inflow cell is copied into the column, not emptied, so it can feed the next shift.
  EXPECT_NEAR(moles_in_cell(run, 0, "Hfom_w"), 1e-4, 1e-11);
}

TEST(MobileSurface, DiffusesByFicksLawWhateverTheWaterOfACell) {
  for (const double kg : {1.0, 0.2}) {
    TestRun run;
    run.simulate(sformat("SOLUTION 1-2\n Na 10\n Cl 10\n -water %g\n", kg) +
                 "SURFACE 1\n Hfo_w 1e-4 600 0.05 dw 4e-10\n" + DONNAN +
                 "TRANSPORT\n -cells 2\n -lengths 0.01\n -shifts 1 0\n -time_step 1e4\n"
                 " -bcond closed closed\n -multi_d true 1e-9 0.25 0 1\n");
    // D t / L^2 is 4e-10 * 1e4 / 1e-4 = 0.04. Times the porosity of 0.25 this moves 1e-6 mol, and
    // the water mass must not enter.
    EXPECT_NEAR(moles_in_cell(run, 2, "Hfo_w"), 1e-4 * 0.04 * 0.25, 1e-9) << kg;
  }
}

TEST(MobileSurface, EntersAStagnantCellLikeASoluteOfItsMobility) {
  // A mix that the user gives for a whole shift, in substeps, and a first-order zone.
  for (const std::string zone :
       {" -stagnant 1\n -time_step 1e4 4\nMIX 1\n 1 0.9\n 3 0.1\nUSE mix none\n",
        " -stagnant 1 1e-5 0.2 0.2\n -time_step 1e4\n"}) {
    TestRun run;
    const std::string water = " Na 10\n Cl 10\n -water 0.5\n";
    run.simulate("SOLUTION 1\n Si 1\n pH 5\n" + water + "SOLUTION 3\n pH 5\n" + water +
                 "SURFACE 1\n Hfo_w 1e-4 600 0.005 dw 1e-9\n" + DONNAN +
                 "TRANSPORT\n -cells 1\n -shifts 1 0\n -multi_d true\n" + zone);
    // Both amounts are divided by what cell 1 held at the start, 0.5e-3 mol of Si in 0.5 kg of
    // water and 1e-4 mol of sites, so that the shares can be compared.
    const double solute = moles_in_cell(run, 3, "Si") / 0.5e-3;
    // The lower bound keeps two shares near zero from passing as equal.
    EXPECT_GT(solute, 0.1) << zone;
    EXPECT_NEAR(moles_in_cell(run, 3, "Hfo_w") / 1e-4, solute, 0.002) << zone;
  }
}

TEST(MobileSurface, NeedsMulticomponentDiffusionAndSurfacesOfOneKind) {
  const std::string colloid = DEFINITIONS + "SURFACE 1\n" + MOBILE + DONNAN;
  TestRun plain;
  EXPECT_GT(plain.try_simulate(colloid + "TRANSPORT\n -cells 3\n"), 0);
  EXPECT_THAT(plain.out.errors(), HasSubstr("-multi_d must be defined for surface transport"));

  TestRun unlike;
  // The surfaces differ in a single option, which is enough to refuse the transport instead of
  // mixing two kinds of diffuse layer.
  EXPECT_GT(unlike.try_simulate(colloid + "SURFACE 2\n" + FIXED + DONNAN + " -only_counter_ions\n" +
                                PLUG_FLOW),
            0);
  EXPECT_THAT(unlike.out.errors(),
              HasSubstr("differ in use of only counter ions in the diffuse layer. Can not mix.\n"
                        "Error in surface transport, stopping."));
}

TEST(ChangeSurf, MovesSitesWithTheirLoadAndTheirCharge) {
  for (const std::string& kind : {DONNAN, std::string(" -no_edl\n -equil 1\n")}) {
    SCOPED_TRACE(kind);
    TestRun run;
    run.simulate(DEFINITIONS + "SURFACE 1\n" + FIXED + kind);
    const Surface& surface = *run.entities.surface.bsearch(1);
    // This inventory is taken once, so the checks after each change also catch a loss that builds
    // up over several changes.
    Inventory before = surface_inventory(surface);
    const auto change = [&](const char* from, double fraction, const char* to) {
      // The arguments have the order of CHANGE_SURF in a program: donor, fraction, receiver,
      // diffusion coefficient, cell.
      reformat_surf(run,
                    {run.names.string_hsave(from), fraction, run.names.string_hsave(to), 0, 1});
      Inventory after = surface_inventory(surface);
      for (const char* kept : {"charge", "Zn", "H", "Cl"}) {
        EXPECT_NEAR(after[kept], before[kept], 1e-14) << kept;
      }
      return std::vector{after["Hfo_w"], after["Hfom_w"], after["Hfom_s"]};
    };
    // The fraction applies to what the donor still holds. Of 2e-4 mol, 0.4 leaves 1.2e-4, and half
    // of that then leaves 0.6e-4. The strong sites follow: 2e-6, then 2e-6 + 1.5e-6.
    EXPECT_THAT(change("Hfo", 0.4, "Hfom"), near({1.2e-4, 0.8e-4, 2e-6}));
    EXPECT_THAT(change("Hfo", 0.5, "Hfom"), near({0.6e-4, 1.4e-4, 3.5e-6}));
    // A donor that the cell does not have changes nothing.
    EXPECT_THAT(change("Clay", 0.5, "Hfom"), near({0.6e-4, 1.4e-4, 3.5e-6}));
    const std::vector<double> back = change("Hfom", 1, "Hfo");
    // Even a fraction of 1 leaves 1e-8 of the donor behind, here 1.4e-12 of 1.4e-4 mol.
    EXPECT_NEAR(back[1], 1.4e-12, 1e-15);
  }
}

TEST(ChangeSurf, AProgramSetsPartOfASurfaceAdrift) {
  // The condition lets the change happen once, in cell 1 at the first step. The coefficient of
  // 1e-20 is what makes the new oxide mobile.
  const auto problem = [](const std::string& receiver) {
    return DEFINITIONS + "SURFACE 1\n" + FIXED + DONNAN +
           "END\nUSER_PRINT\n 10 IF STEP_NO = 1 AND CELL_NO = 1 THEN CHANGE_SURF(\"Hfo\", 0.25, "
           "\"" +
           receiver + "\", 1e-20, 1)\n" + PLUG_FLOW + " -shifts 3\n";
  };
  TestRun run;
  run.simulate(problem("Hfom"));
  EXPECT_THAT(profile(run, "Hfo_w"), near({1.5e-4, 0, 0}));
  // A quarter of 2e-4 mol is set free after the first shift has passed, so the two remaining
  // shifts bring it to cell 3.
  EXPECT_THAT(profile(run, "Hfom_w"), near({0, 0, 0.5e-4}));

  TestRun undefined;
  EXPECT_GT(undefined.try_simulate(problem("Silt")), 0);
  // Silt has no definition in this input, and the change must fail rather than create sites
  // without species.
  EXPECT_THAT(undefined.out.errors(), HasSubstr("Element not defined in database, Silt_"));
}

}  // namespace
}  // namespace lumivo::testing
