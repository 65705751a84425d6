#include "inverse/model_search.h"

#include <algorithm>

#include "inverse/model_report.h"
#include "store/headings.h"

namespace lumivo {
namespace {

constexpr double NO_TRANSFER = 1e-9;  // a smaller fraction or transfer is no part of a model
constexpr int SEPARATOR_WIDTH = 79;
constexpr unsigned SUBSETS_PER_POLL = 4096;
/// The most sets of members that one problem may solve. With 32 members there are 4e9, which would
/// take days; a problem that prunes well solves far fewer than this.
constexpr int MAX_SUBSETS_SOLVED = 100'000;

bool is_subset(ModelMask a, ModelMask b) { return (a | b) == b; }

/// A list of subsets.
class MaskList {
 public:
  void add(ModelMask mask) { masks_.push_back(mask); }
  int size() const { return isize(masks_); }

  bool holds(ModelMask mask) const { return std::ranges::find(masks_, mask) != masks_.end(); }
  bool has_superset_of(ModelMask mask) const {
    return std::ranges::any_of(masks_, [=](ModelMask other) { return is_subset(mask, other); });
  }
  bool has_subset_of(ModelMask mask) const {
    return std::ranges::any_of(masks_, [=](ModelMask other) { return is_subset(other, mask); });
  }
  const std::vector<ModelMask>& masks() const { return masks_; }

 private:
  std::vector<ModelMask> masks_;
};

/// Feasibility is monotone: what a set of members cannot explain, no subset of it can, and no
/// subset of a minimal model is feasible. The search solves only the subsets that neither rule
/// settles, and passes over whole branches of subsets that they settle, so that its work follows
/// the sets that it solves.
class ModelSearch {
 public:
  ModelSearch(Store& store, const InverseProblem& problem, const Tableau& tableau,
              const std::function<void(const ModelView&)>& export_model)
      : store_(store),
        problem_(problem),
        solver_(store, problem, tableau),
        view_{problem, tableau, solver_.model()},
        export_model_(export_model),
        count_members_(problem.count_phases() + problem.count_solns()),
        prints_(store.pr.all && store.pr.inverse) {}

  void check_solutions() {
    bool all_balance = true;
    for (int k = 0; k < problem_.count_solns(); ++k) {
      if (solver_.balances_alone(k)) continue;
      store_.msg.error_msg("Not possible to balance solution %d with input uncertainties.",
                           problem_.def.solns[k]);
      all_balance = false;
    }
    if (!all_balance) store_.msg.fatal_msg("Calculations terminating.");
  }

  void enumerate() {
    const ModelMask final_alone = member_bit(problem_.final_solution());
    for (ModelMask solutions = 2 * final_alone - 1; solutions != final_alone; --solutions) {
      for (int size = problem_.count_phases(); size >= 0; --size) {
        const bool all_pruned = visit_subsets(solutions << problem_.count_phases(), size);
        // The first subset is the whole, so without it there is no model at all.
        if (minimal_.size() == 0) return post_mortem(store_.msg, view_);
        if (all_pruned) break;
      }
    }
  }

  void print_summary() const {
    if (!prints_) return;
    Messages& msg = store_.msg;
    msg.report("\nSummary of inverse modeling:\n\n");
    msg.report("\tNumber of models found: %d\n", models_.size());
    msg.report("\tNumber of minimal models found: %d\n", minimal_.size());
    msg.report("\tNumber of infeasible sets of phases saved: %d\n", infeasible_.size());
    msg.report("\tNumber of calls to cl1: %d\n", solver_.count_cl1_calls());
  }

 private:
  /// Visits the sets of that many phases with the solutions, in lexicographic order of the phases.
  /// Answers whether every one was known to be infeasible.
  bool visit_subsets(ModelMask solutions, int size) {
    all_pruned_ = true;
    visit_branch(solutions, 0, size);
    return all_pruned_;
  }

  /// The sets that add `left` phases, from `next` on, to those chosen.
  void visit_branch(ModelMask chosen, int next, int left) {
    if (++subsets_visited_ % SUBSETS_PER_POLL == 0) store_.hooks.poll_interrupt();
    const ModelMask open = member_bit(problem_.count_phases()) - member_bit(next);
    if (is_settled(chosen, open, left)) return;
    // Under `minimal` a set that holds a minimal model is not solved; it only tells that not every
    // set of this size was infeasible.
    const bool holds_minimal = problem_.def.minimal && minimal_.has_subset_of(chosen);
    if (holds_minimal && !all_pruned_) return;
    if (left == 0) {
      all_pruned_ = false;
      if (!holds_minimal && is_feasible(chosen)) take_model(working_members(chosen));
      return;
    }
    for (int phase = next; phase + left <= problem_.count_phases(); ++phase) {
      visit_branch(chosen | member_bit(phase), phase + 1, left - 1);
    }
  }

  /// Whether every set of the branch is a subset of an infeasible set or of a minimal model, as
  /// far as each of those alone tells, or for the last phase to choose all together.
  bool is_settled(ModelMask chosen, ModelMask open, int left) const {
    ModelMask reach = 0;
    for (const MaskList* list : {&infeasible_, &minimal_}) {
      for (const ModelMask mask : list->masks()) {
        if (!is_subset(chosen, mask)) continue;
        if (left == 0 || is_subset(open, mask)) return true;
        reach |= mask;
      }
    }
    return left == 1 && is_subset(open, reach);
  }

  bool is_feasible(ModelMask mask) {
    if (++subsets_solved_ > MAX_SUBSETS_SOLVED) {
      store_.msg.fatal_msg(
          "Too many sets of solutions and phases to test for inverse modeling, more than %d. "
          "Use fewer phases or solutions.",
          MAX_SUBSETS_SOLVED);
    }
    if (solver_.solve_with_mask(mask)) return true;
    infeasible_.add(mask);
    return false;
  }

  /// The members that the subset just solved makes use of, left solved by themselves, so that the
  /// model shows its own transfers and no trace of a member that it does without. One with a
  /// negligible share stays if the balance of a trace element can't close without it.
  ModelMask working_members(ModelMask mask) {
    const ModelMask major = members_above(mask, NO_TRANSFER);
    const ModelMask all = members_above(mask, std::min(problem_.tolerance, NO_TRANSFER));
    if (major == mask) return mask;
    if (solver_.solve_with_mask(major)) return major;
    if (all != major && all != mask && solver_.solve_with_mask(all)) return all;
    solver_.solve_with_mask(mask);
    return mask;
  }

  ModelMask members_above(ModelMask mask, double limit) const {
    for (int p = 0; p < problem_.count_phases(); ++p) {
      if (equal(view_.transfer(p), 0, limit)) mask &= ~member_bit(p);
    }
    for (int k = 0; k < problem_.final_solution(); ++k) {
      if (equal(view_.fraction(k), 0, limit)) {
        mask &= ~member_bit(problem_.count_phases() + k);
      }
    }
    return mask;
  }

  /// Reports a feasible subset if it is new, and a minimal model within it if that is.
  void take_model(ModelMask mask) {
    const bool reported = !problem_.def.minimal && !models_.holds(mask);
    if (reported) {
      show_model(mask);
      save_model();
    }
    if (minimal_.has_subset_of(mask)) {
      if (reported) print_separator();
      return;
    }

    const ModelMask minimal = minimal_solve(mask);
    if (reported && minimal == mask) print_minimal_note();
    if (reported) print_separator();
    if (!models_.holds(minimal)) {
      show_model(minimal);
      print_minimal_note();
      print_separator();
      save_model();
    }
    minimal_.add(minimal);
  }

  /// Drops, one after the other, each member that the rest can do without. The result is left
  /// solved.
  ModelMask minimal_solve(ModelMask mask) {
    trace_mask("Beginning minimal solve: \n", mask);
    for (int member = 0; member + 1 < count_members_; ++member) {
      if (!has_member(mask, member)) continue;
      const ModelMask smaller = mask & ~member_bit(member);
      trace_mask("Solving for minimal\n", smaller);
      if (!infeasible_.has_superset_of(smaller) && is_feasible(smaller)) mask = smaller;
    }
    trace_mask("\n\nMINIMAL MODEL\n\n", mask);
    solver_.solve_with_mask(mask);
    return mask;
  }

  void show_model(ModelMask mask) {
    models_.add(mask);
    if (problem_.def.range) solver_.range(mask);
    status(store_, models_.size());
    if (prints_) print_model(store_, view_);
  }

  void save_model() {
    punch_model(store_, view_);
    export_model_(view_);
  }

  void print_minimal_note() const {
    if (prints_) store_.msg.report("\nModel contains minimum number of phases.\n");
  }

  void print_separator() const {
    if (prints_) store_.msg.report("%s\n\n", std::string(SEPARATOR_WIDTH, '='));
  }

  void trace_mask(std::string_view heading, ModelMask mask) const {
    if (!store_.knobs.debug_inverse) return;
    store_.msg.report("%s", heading);
    for (int member = count_members_ - 1; member >= 0; --member) {
      store_.msg.report("%d  ", has_member(mask, member));
    }
    store_.msg.report("\n");
  }

  Store& store_;
  const InverseProblem& problem_;
  SubsetSolver solver_;
  ModelView view_;
  const std::function<void(const ModelView&)>& export_model_;
  int count_members_;
  bool prints_;

  MaskList models_;
  MaskList infeasible_;
  MaskList minimal_;
  unsigned subsets_visited_ = 0;
  bool all_pruned_ = true;  // of the size being visited
  int subsets_solved_ = 0;
};

}  // namespace

void search_models(Store& store, const InverseProblem& problem, const Tableau& tableau,
                   const std::function<void(const ModelView&)>& export_model) {
  ModelSearch search(store, problem, tableau, export_model);
  search.check_solutions();
  search.enumerate();
  search.print_summary();
}

}  // namespace lumivo
