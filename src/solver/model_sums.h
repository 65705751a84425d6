#pragma once

#include <span>
#include <vector>

#include "solver/system.h"

// Small readings of a prepared model, which the steps of the solver share.
namespace lumivo {

inline void add(const SumTerm0& term) { *term.target += term.coef; }
inline void add(const SumTerm1& term) { *term.target += *term.source; }
inline void add(const SumTerm2& term) { *term.target += term.coef * *term.source; }

/// Adds the terms in order: first the odd ones, then sixteen to a turn, since the loop costs half
/// as much as a term.
template <class Term>
void replay(const std::vector<Term>& terms) {
  const Term* term = terms.data();
  const Term* const end = term + terms.size();
  switch (terms.size() % 16) {
    case 15: add(*term++); [[fallthrough]];
    case 14: add(*term++); [[fallthrough]];
    case 13: add(*term++); [[fallthrough]];
    case 12: add(*term++); [[fallthrough]];
    case 11: add(*term++); [[fallthrough]];
    case 10: add(*term++); [[fallthrough]];
    case 9: add(*term++); [[fallthrough]];
    case 8: add(*term++); [[fallthrough]];
    case 7: add(*term++); [[fallthrough]];
    case 6: add(*term++); [[fallthrough]];
    case 5: add(*term++); [[fallthrough]];
    case 4: add(*term++); [[fallthrough]];
    case 3: add(*term++); [[fallthrough]];
    case 2: add(*term++); [[fallthrough]];
    case 1: add(*term++); [[fallthrough]];
    default: break;
  }
  for (; term != end; term += 16) {
    for (int i = 0; i < 16; ++i) add(term[i]);
  }
}

/// The run of unknowns of one type that begins at `first`, which may be null.
inline std::span<Unknown> unknowns_from(Model& model, const Unknown* first) {
  if (!first) return {};
  const auto begin = model.x.begin() + first->number;
  auto end = begin;
  while (end != model.x.end() && end->type == first->type) ++end;
  return {begin, end};
}

/// Whether a step can move mass between the solution and other phases.
inline bool has_phase_unknowns(const Model& model) {
  return model.pure_phase_unknown || model.gas_unknown || model.s_s_unknown;
}

/// The ionic strength of the current molalities, mol/kgw.
inline double summed_ionic_strength(const Model& model) {
  return 0.5 * model.mu_unknown->calculated / model.mass_water_aq_x;
}

/// The surface in use when its diffuse layer is modelled, else null.
inline Surface* layered_surface(const System& sys) {
  return sys.model.dl_type_x == DlType::none ? nullptr : sys.use.surface.ptr;
}

}  // namespace lumivo
