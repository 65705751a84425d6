#pragma once

#include <string>

namespace lumivo::testing {

/// An invented site type for the CD-MUSIC model, which the databases of the tests lack.
inline const std::string THREE_PLANE_SITES = R"(
SURFACE_MASTER_SPECIES
  Silt_a Silt_aOH-0.5
SURFACE_SPECIES
  Silt_aOH-0.5 = Silt_aOH-0.5
  Silt_aOH-0.5 + H+ = Silt_aOH2+0.5
    -log_k 8.5
    -cd_music 1 0 0
  Silt_aOH-0.5 + Zn+2 = Silt_aOHZn+1.5
    -log_k 5
    -cd_music 0.7 1.3 0
  Silt_aOH-0.5 + Ca+2 = Silt_aOHCa+1.5
    -log_k 3
    -cd_music 0.3 1.2 0.5
)";

}  // namespace lumivo::testing
