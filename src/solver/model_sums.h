#pragma once

#include <span>
#include <vector>

#include "solver/system.h"

// Small readings of a prepared model, which the steps of the solver share.
namespace lumivo {

inline void add(const SumTerm0& term) { *term.target += term.coef; }
inline void add(const SumTerm1& term) { *term.target += *term.source; }
inline void add(const SumTerm2& term) { *term.target += term.coef * *term.source; }

/// Adds the terms in order, four to a turn, since the loop costs half as much as a term.
template <class Term>
void replay(const std::vector<Term>& terms) {
  const Term* term = terms.data();
  const Term* const end = term + terms.size();
  for (const Term* const last_turn = end - terms.size() % 4; term != last_turn; term += 4) {
    add(term[0]);
    add(term[1]);
    add(term[2]);
    add(term[3]);
  }
  for (; term != end; ++term) add(*term);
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
