/*
 * Reads phase definitions, each a name line followed by an equation line, together with the
 * options that describe the phase. define_phase stores the phase and hands it back as the current
 * one, on which the handlers wrapped in phase.apply then work.
 */
#include "input/blocks.h"
#include "input/options.h"
#include "input/reaction_options.h"

namespace lumivo {
namespace {

/// A term with "(s)" or "(g)" stands for another phase, which tidying substitutes.
void resolve_phase_term(Database& db, RxnToken& term) {
  std::string name = without_phase_suffix(term.name);
  if (term.name != name) return;
  // These suffixes only spell out the dissolved or liquid form; without them CO2(aq) and CO2
  // become one species.
  replace("(aq)", "", name);
  replace("(AQ)", "", name);
  replace("H2O(l)", "H2O", name);
  replace("H2O(L)", "H2O", name);
  term.species = &db.s_store(name, term.z, false);
  term.name = term.species->name;
}

/// A name line, and the equation on the line after it.
Phase* define_phase(Reader& reader) {
  const Name name = reader.name();
  // The phase is stored only after its equation has been read, so a definition that fails here
  // adds no phase.
  if (!reader.next_line()) return nullptr;
  std::optional<Equation> equation = read_equation(reader, EquationKind::dissociation);
  if (!equation) return nullptr;

  Phase& phase = reader.db.phase_store(name);
  phase.rxn = std::move(equation->rxn);
  phase.elts = std::move(equation->elts);
  phase.formula = reader.intern(without_phase_suffix(phase.rxn.token.front().name));
  // The first term is the phase itself and is skipped; the equation must have at least that one
  // term.
  for (RxnToken& term : std::span(phase.rxn.token).subspan(1)) resolve_phase_term(reader.db, term);
  return &phase;
}

void ignore_option(Reader& /*reader*/) {}

}  // namespace

void read_phases(Reader& reader) {
  Current<Phase> phase{ignore_option};
  const Options options = {
      {"no_check", phase.apply(skip_check)},
      {"check", phase.apply(do_check)},
      {"log_k", phase.apply(read_log_k_only)},
      {"logk", same_as("log_k")},
      {"delta_h", phase.apply(read_delta_h_only)},
      {"deltah", same_as("delta_h")},
      {"analytical_expression", phase.apply(read_analytical_expression_only)},
      {"a_e", same_as("analytical_expression")},
      {"ae", same_as("analytical_expression")},
      {"add_logk", phase.apply(read_add_logk)},
      {"add_log_k", same_as("add_logk")},
      {"add_constant", phase.apply(read_add_constant)},
  };
  read_options(reader, "PHASES", options, phase.defined_by(define_phase));
}

}  // namespace lumivo
