/*
 * Carries a run from the database to the closing lines of the report: the database is read first,
 * then simulation after simulation is read, tidied and calculated in a fixed order until the input
 * ends. The steps share the one Reactor that Run derives from, so a later step works on what the
 * earlier ones left there. A caller passes these operations to stage, which turns the exceptions
 * it catches into an error count, so that the caller can still go on to its own closing steps.
 */
#include "driver/run.h"

#include <new>
#include <stdexcept>

#include "basic/calculated_values.h"
#include "driver/batch.h"
#include "driver/copy.h"
#include "input/read_input.h"
#include "inverse/inverse_models.h"
#include "prep/tidy.h"
#include "reaction/initial.h"
#include "report/report.h"
#include "report/selected_output.h"
#include "store/headings.h"
#include "transport/transport.h"

namespace lumivo {
namespace {

void print_title(Store& store) {
  if (!store.title_x) return;
  dup_print(store, "TITLE", Frame::dashes);
  if (store.pr.headings) store.msg.report("%s\n\n", *store.title_x);
}

// A kind is calculated only if its keyword was in the input of this simulation. The two solution
// keywords share a single pass, so input with both does not calculate its solutions twice.
void initial_calculations(Reactor& reactor, const KeywordCounts& keywords) {
  if (keywords.has(Block::solution) || keywords.has(Block::solution_spread)) {
    initial_solutions(reactor, Headings::print);
  }
  if (keywords.has(Block::exchange)) initial_exchangers(reactor, Headings::print);
  if (keywords.has(Block::surface)) initial_surfaces(reactor, Headings::print);
  if (keywords.has(Block::gas_phase)) initial_gas_phases(reactor, Headings::print);
}

void column_calculations(Reactor& reactor) {
  if (reactor.use.advect_in) {
    dup_print(reactor, "Beginning of advection calculations.", Frame::dashes);
    advection(reactor);
  }
  if (reactor.use.trans_in) {
    dup_print(reactor, "Beginning of transport calculations.", Frame::dashes);
    transport(reactor);
  }
}

void malloc_error(Messages& msg) {
  msg.error_msg("NULL pointer returned from malloc or realloc.");
  msg.output_message(OutputKind::error, "Program terminating.", true);
}

}  // namespace

Run::Run(bool fileprint) : Reactor(fileprint) {
  // The hooks capture the address of this object, so they hold only while it stays where it was
  // constructed.
  hooks.calculate_values = [this] { calculate_values(*this); };
  hooks.tidy_punch = [this] { tidy_punch(*this); };
  hooks.punch_item = [this](const PunchValue& value) { punch_item(*this, value); };
  hooks.print_all = [this] { print_all(*this); };
}

int Run::stage(const std::function<void()>& work) {
  try {
    work();
    return 0;
  } catch (const FatalError& error) {
    // At least 1, because 0 would tell the caller that the stage succeeded, even if the error was
    // raised before it was counted.
    return std::max(error.error_count, 1);
  } catch (const std::bad_alloc&) {
    malloc_error(msg);
  } catch (const std::length_error&) {
    malloc_error(msg);
  } catch (const std::exception& error) {
    msg.error_msg("Internal error: %s", error.what());
  }
  return msg.input_error;
}

void Run::read_database(LineSource& source) {
  progress.simulation = 0;
  dup_print(*this, "Reading data base.", Frame::dashes);
  // A database source without input gives no counts, and empty ones stand in so that the tidying
  // runs all the same.
  tidy_model(*this, model,
             read_input(*this, source, InputText::database).value_or(KeywordCounts()));
  status(*this);
}

bool Run::run_simulation(LineSource& source) {
  ++progress.simulation;
  msg.output_msg(OutputKind::sim_notice, "\nSimulation %d\n", progress.simulation);
  dup_print(*this, sformat("Reading input data for simulation %d.", progress.simulation),
            Frame::dashes);
  const std::optional<KeywordCounts> keywords = read_input(*this, source, InputText::problem);
  // The number has been raised and announced by now, so input with two simulations ends with a
  // third call that counts to 3 and answers false.
  if (!keywords) return false;

  print_title(*this);
  tidy_model(*this, model, *keywords);
  initial_calculations(*this, *keywords);
  reactions(*this);
  inverse_models(*this);
  column_calculations(*this);
  copy_entities(*this);
  dup_print(*this, "End of simulation.", Frame::dashes);
  msg.output_fflush(OutputKind::report);
  return true;
}

void Run::run_simulations(LineSource& source) {
  while (run_simulation(source)) {
  }
}

void Run::do_status() {
  if (wants_status(*this)) {
    final_status(*this, "\nDone.");
    msg.output_msg(OutputKind::screen, "\n");
  }
  if (pr.status) msg.output_msg(OutputKind::host_text, "\r\n");
  dup_print(*this, "End of run.", Frame::dashes);
  msg.output_msg(OutputKind::screen, "\nEnd of Run.\n");
  msg.output_msg(OutputKind::host_text, "\r\nEnd of Run.\r\n");
}

}  // namespace lumivo
