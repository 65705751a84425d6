#pragma once

#include <array>
#include <span>
#include <string_view>

#include "prep/unknown.h"

namespace lumivo {

/// A charged plane of a surface, whose potential is an unknown.
struct Plane {
  std::string_view suffix;  // follows the surface's name in the unknown's description
  SpeciesType psi_type;
  UnknownType unknown_type;
  Unknown* Unknown::*link;  // from the unknown of a site
};

inline constexpr std::array<Plane, 3> PLANES = {{
    {"_CB", SpeciesType::surface_psi, UnknownType::surface_charge, &Unknown::potential_unknown},
    {"_CBb", SpeciesType::surface_psi1, UnknownType::surface_charge1, &Unknown::potential_unknown1},
    {"_CBd", SpeciesType::surface_psi2, UnknownType::surface_charge2, &Unknown::potential_unknown2},
}};

inline std::span<const Plane> planes_of(const Surface& surface) {
  if (surface.type == SurfaceType::cd_music) return PLANES;
  return std::span(PLANES).first(surface.type == SurfaceType::ddl ? 1 : 0);
}

}  // namespace lumivo
