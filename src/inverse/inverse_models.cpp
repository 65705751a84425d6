/*
 * Runs the newly defined inverse problems one after another. solve_inverse writes the optional
 * well file, gathers the problem, lays out its tableau and searches it. Models found reach a
 * callback that adds them to the optional pat file.
 */
#include "inverse/inverse_models.h"

#include <optional>

#include "inverse/lon_file.h"
#include "inverse/model_report.h"
#include "inverse/model_search.h"
#include "inverse/pat_file.h"
#include "store/headings.h"

namespace lumivo {
namespace {

constexpr std::size_t MAX_MEMBERS = 32;

void announce(Store& store, Inverse& def) {
  store.use.inverse = {.in = true, .n_user = def.n_user, .ptr = &def};
  dup_print(store, sformat("Beginning of inverse modeling %d calculations.", def.n_user),
            Frame::dashes);
  store.msg.report("Using %s optimization routine.\n",
                   def.mp ? "Cl1MP multiprecision" : "Cl1 standard precision");
  status(store);
}

void solve_inverse(Reactor& reactor, Inverse& def) {
  if (def.lon_root) write_lon_file(reactor, def.lon_root);
  // Lives outside the callback, so that the models of one search go to the same PatFile.
  std::optional<PatFile> pat_file;
  if (def.pat_root) pat_file.emplace(reactor, def.pat_root);
  announce(reactor, def);

  // Tested first, since the tableau grows with the square of the members.
  if (def.solns.size() + def.phases.size() > MAX_MEMBERS) {
    reactor.msg.fatal_msg(
        "For inverse modeling, sum of initial solutions and phases must be <= 32.\n"
        "\tFor all reasonable calculations, the sum should be much less than 32.");
  }
  const InverseProblem problem = gather_problem(reactor, def);
  // Built from the gathered problem; both must outlive the search that reads them.
  const Tableau tableau = setup_inverse(reactor, problem);
  punch_model_heading(reactor, problem);
  search_models(reactor, problem, tableau, [&](const ModelView& view) {
    if (pat_file) pat_file->write_pat_model(view);
  });
}

}  // namespace

void inverse_models(Reactor& reactor) {
  reactor.progress.state = State::inverse;
  reactor.model.dl_type_x = DlType::none;
  for (Inverse& def : reactor.entities.inverse) {
    if (!def.new_def) continue;
    solve_inverse(reactor, def);
    // Cleared only after solving, so a later call passes over this definition until it is marked
    // new again.
    def.new_def = false;
  }
}

}  // namespace lumivo
