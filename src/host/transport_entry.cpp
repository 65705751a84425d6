/*
 * Lets a host program drive the engine through plain functions on a lumivo_run pointer, which
 * keeps the state between calls. A run comes from lumivo_start or lumivo_start_interruptible, then
 * serves cell calculations, changes of reactions and tally tables, until lumivo_end destroys it.
 * Apart from lumivo_set_interrupt, work on a run passes through exported, which makes a stage of
 * it, sends unseen errors to standard error and turns the outcome into 1 or 0.
 */
#include <cmath>
#include <memory>
#include <type_traits>

#include "driver/host_cell.h"
#include "driver/run.h"
#include "driver/tally_table.h"
#include "lumivo/host.h"
#include "report/file_handler.h"
#include "report/file_open.h"
#include "store/constants.h"

struct lumivo_run : lumivo::Run {
  explicit lumivo_run(bool fileprint) : Run(fileprint) {
    host.korval = true;
    pr.status = false;
    user_punch.in_every_row = true;
    // The hook captures this object's address, so a run must stay where it was built;
    // lumivo_start_interruptible creates it on the heap. It reads the callback at each poll, so a
    // later lumivo_set_interrupt takes effect without a new hook.
    hooks.poll_interrupt = [this] {
      if (interrupt && interrupt(interrupt_cookie) != 0) throw lumivo::Interrupted();
    };
  }

  // While this is null, polling does nothing. A callback that returns anything but 0 ends the work
  // under way.
  lumivo_interrupt interrupt = nullptr;
  void* interrupt_cookie = nullptr;

  // The handler and the tally table are built on the Run base, which is constructed before them
  // and destroyed after them.
  lumivo::QuovexHandler handler{*this, lumivo::write_standard_error, lumivo::Screen::none};
  lumivo::TallyTable tally{*this};
  lumivo::CellBackup cell_backup;
};

namespace {

using lumivo::TallyBuffer;

// Numbers cross the interface as plain integers and are cast to and from these enumerations, so a
// renumbering on one side that moves either value must stop the build.
static_assert(LUMIVO_KINETICS == static_cast<int>(lumivo::EntityType::kinetics));
static_assert(LUMIVO_DIFFERENCE == static_cast<int>(TallyBuffer::difference));

/// A run that is not there has no report, so its refusal goes to standard error.
bool require_run(const lumivo_run* run, std::string_view function) {
  if (!run)
    lumivo::write_standard_error(
        lumivo::sformat("RLIB_ERROR: Run pointer is NULL, %s\n", function));
  return run != nullptr;
}

/// Runs the work of an exported function as a stage of its own, out of which no exception passes.
/// The work may answer false for a failure that does not end the stage. An interrupt ends the work
/// as a fatal error would.
template <class Work>
int exported(lumivo_run* run, std::string_view function, Work work) noexcept {
  if (!require_run(run, function)) return 0;
  try {
    bool succeeded = true;
    // The count starts afresh, so that input errors of an earlier call do not fail this one.
    run->msg.input_error = 0;
    const int errors = run->stage([&] {
      // Work that returns nothing can fail only through the errors that the stage counts.
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
      } else {
        succeeded = work();
      }
    });
    lumivo::write_standard_error(run->handler.take_unseen_errors());
    // Both must hold: a stage without errors still gives 0 when the work answered false, as when a
    // tally table has no size to report.
    return errors == 0 && succeeded ? 1 : 0;
  } catch (const lumivo::Interrupted&) {
    // The interrupt has left the stage as an exception, so its message is issued here, before the
    // unseen errors are taken.
    run->msg.error_msg("Interrupted.");
    lumivo::write_standard_error(run->handler.take_unseen_errors());
    return 0;
  } catch (const std::exception&) {
    lumivo::write_standard_error(lumivo::OUT_OF_MEMORY);
    return 0;
  }
}

// The source keeps only a pointer into the text, which must outlive it. At the terminator the
// pointer stays put, so further reads go on giving -1.
lumivo::StreamLineSource lines_of(const char* text) {
  return lumivo::StreamLineSource([next = text ? text : ""]() mutable {
    // Without the cast, a byte such as 0xFF could become -1 where char is signed, and end the text
    // early.
    return *next != '\0' ? static_cast<unsigned char>(*next++) : -1;
  });
}

// The report is opened first, so that it is there while the database and the problem are read. The
// database comes before the simulations, which rely on its definitions.
void start(lumivo_run& run, const char* database, const char* problem, const char* report_file) {
  if (report_file) {
    const lumivo::FileRequest request{.name = report_file, .mode = lumivo::OpenMode::write};
    run.handler.start_report(file_open(run.msg, lumivo::Dialogue(), request), "(host)", "(host)");
  }
  lumivo::StreamLineSource database_lines = lines_of(database);
  run.read_database(database_lines);
  lumivo::StreamLineSource problem_lines = lines_of(problem);
  run.run_simulations(problem_lines);
}

/// A value that a host hands over, or an input error.
bool require(lumivo_run& run, bool condition, std::string_view complaint) {
  // Handing the condition back lets callers chain checks with && and stop at the first that fails.
  if (!condition) run.msg.input_error_msg("%s", complaint);
  return condition;
}

bool require_finite(lumivo_run& run, double value, std::string_view what,
                    std::string_view function) {
  return require(run, std::isfinite(value),
                 lumivo::sformat("%s must be finite, %s", what, function));
}

}  // namespace

lumivo_run* lumivo_start(const char* database, const char* problem, const char* report_file) {
  // Without a callback the run cannot be interrupted, until lumivo_set_interrupt supplies one.
  return lumivo_start_interruptible(database, problem, report_file, nullptr, nullptr);
}

// Gives the host a run that it must hand to lumivo_end, or null if any part of the start failed,
// in which case the run is already destroyed.
lumivo_run* lumivo_start_interruptible(const char* database, const char* problem,
                                       const char* report_file, lumivo_interrupt interrupt,
                                       void* cookie) {
  try {
    auto run = std::make_unique<lumivo_run>(report_file != nullptr);
    // The callback is set before the work starts, so that reading and the first simulations can be
    // interrupted too.
    run->interrupt = interrupt;
    run->interrupt_cookie = cookie;
    const int started =
        exported(run.get(), "lumivo_start", [&] { start(*run, database, problem, report_file); });
    return started != 0 ? run.release() : nullptr;
  } catch (const std::exception&) {
    // Building the run happens outside exported, so an exception from it has to be caught here.
    lumivo::write_standard_error(lumivo::OUT_OF_MEMORY);
    return nullptr;
  }
}

// Replaces callback and cookie together; a null callback turns polling off. The cookie is kept as
// a bare pointer and handed back at each poll, so what it points to must last as long as the
// callback needs it.
int lumivo_set_interrupt(lumivo_run* run, lumivo_interrupt interrupt, void* cookie) {
  if (!require_run(run, "lumivo_set_interrupt")) return 0;
  run->interrupt = interrupt;
  run->interrupt_cookie = cookie;
  return 1;
}

int lumivo_run_cell(lumivo_run* run, const lumivo_cell* cell) {
  return exported(run, "lumivo_run_cell", [&] {
    if (!require(*run, cell != nullptr, "Cell pointer is NULL, lumivo_run_cell")) return false;
    if (cell->number < 0) run->msg.fatal_msg("Solution %d not found.", cell->number);
    // Infinity would pass the comparison with 0, so finiteness is tested as well. A time of 0 is
    // accepted.
    if (!require(*run, std::isfinite(cell->time) && cell->time >= 0,
                 "Time of a cell must be finite and not negative, lumivo_run_cell")) {
      return false;
    }
    run->host.cell_volume = cell->volume;
    run->host.cell_pore_volume = cell->pore_volume;
    run->host.cell_porosity = cell->porosity;
    run->host.cell_saturation = cell->saturation;
    // A negative number means that there is no solution to duplicate; 0 is an ordinary number.
    if (cell->n_conservative >= 0) {
      run->entities.solution.duplicate(cell->number, cell->n_conservative);
    }
    // The backup follows the duplication, so it is taken of the cell with its new solution.
    run->cell_backup.keep(*run, cell->number);
    try {
      run_host_cell(*run, cell->number, cell->time);
    } catch (...) {
      // Whatever ends the calculation, an interrupt included, the cell is put back before the
      // exception goes on to the stage.
      run->cell_backup.restore(*run);
      throw;
    }
    return true;
  });
}

int lumivo_end(lumivo_run* run) {
  // Ownership is taken before anything can fail, so the run is destroyed on return even when the
  // call answers 0. The host must not use the pointer again.
  const std::unique_ptr<lumivo_run> owner(run);
  return exported(run, "lumivo_end", [&] {
    run->do_status();
    run->handler.close_output_files();
  });
}

int set_reaction_moles(lumivo_run* run, int n_user, double moles) {
  return exported(run, "set_reaction_moles", [&] {
    // The engine's function is reached only if the value is finite, and its own answer then
    // decides the result.
    return require_finite(*run, moles, "Moles", "set_reaction_moles") &&
           lumivo::set_reaction_moles(*run, n_user, moles);
  });
}

int set_reaction_temperature(lumivo_run* run, int n_user, double celsius) {
  return exported(run, "set_reaction_temperature", [&] {
    // The checks run in this order because infinity would pass the comparison with absolute zero.
    // The limit itself is allowed.
    return require_finite(*run, celsius, "Temperature", "set_reaction_temperature") &&
           require(*run, celsius >= -lumivo::ZERO_CELSIUS,
                   "Temperature below absolute zero, set_reaction_temperature") &&
           lumivo::set_reaction_temperature(*run, n_user, celsius);
  });
}

int set_kinetics_time(lumivo_run* run, int n_user, double seconds) {
  return exported(run, "set_kinetics_time", [&] {
    // A step of 0 seconds passes; negative, infinite and NaN values stop before the engine is
    // asked.
    return require_finite(*run, seconds, "Time step", "set_kinetics_time") &&
           require(*run, seconds >= 0, "Time step must not be negative, set_kinetics_time") &&
           lumivo::set_kinetics_time(*run, n_user, seconds);
  });
}

int build_tally_table(lumivo_run* run) {
  return exported(run, "build_tally_table", [&] { run->tally.build_tally_table(); });
}

int free_tally_table(lumivo_run* run) {
  return exported(run, "free_tally_table", [&] { run->tally.free_tally_table(); });
}

// Both counts are set to 0 before the run is checked, so they are defined even when the call
// fails. Both pointers must be valid.
int get_tally_table_rows_columns(lumivo_run* run, int* rows, int* columns) {
  *rows = *columns = 0;
  return exported(run, "get_tally_table_rows_columns", [&] {
    const auto size = run->tally.get_tally_table_rows_columns();
    if (!size) return false;
    *rows = size->rows;
    *columns = size->columns;
    return true;
  });
}

int get_tally_table_row_heading(lumivo_run* run, int row, const char** heading) {
  *heading = "";
  return exported(run, "get_tally_table_row_heading", [&] {
    const std::optional<lumivo::Name> name = run->tally.get_tally_table_row_heading(row);
    if (name) *heading = name->c_str();
    return name.has_value();
  });
}

// The type and heading get their defaults first, and keep them if the run is null or the column is
// not found.
int get_tally_table_column_heading(lumivo_run* run, int column, int* type, const char** heading) {
  *type = -1;
  *heading = "";
  return exported(run, "get_tally_table_column_heading", [&] {
    const lumivo::TallyColumn* found = run->tally.get_tally_table_column_heading(column);
    if (!found) return false;
    *type = static_cast<int>(found->type);
    *heading = found->name.c_str();
    return true;
  });
}

// The array parameter is really a pointer, so the host must supply LUMIVO_ENTITY_TYPES numbers.
int fill_tally_table(lumivo_run* run, const int n_user[LUMIVO_ENTITY_TYPES], int n_conservative,
                     int buffer) {
  return exported(run, "fill_tally_table", [&] {
    // The range is tested before the cast, since a cast alone would let any integer through as a
    // TallyBuffer.
    if (!require(*run, buffer >= LUMIVO_INITIAL && buffer <= LUMIVO_DIFFERENCE,
                 lumivo::sformat("Buffer %d is not a tally buffer, fill_tally_table", buffer))) {
      return false;
    }
    return run->tally.fill_tally_table(lumivo::TallyUserNumbers(n_user, LUMIVO_ENTITY_TYPES),
                                       n_conservative, static_cast<TallyBuffer>(buffer));
  });
}

int zero_tally_table(lumivo_run* run) {
  return exported(run, "zero_tally_table", [&] { return run->tally.zero_tally_table(); });
}

int diff_tally_table(lumivo_run* run) {
  return exported(run, "diff_tally_table", [&] { return run->tally.diff_tally_table(); });
}

// The array belongs to the host; a false answer from the tally table becomes 0.
int store_tally_table(lumivo_run* run, double* array, int leading_dimension, int columns,
                      double volume) {
  return exported(run, "store_tally_table", [&] {
    return run->tally.store_tally_table(array, leading_dimension, columns, volume);
  });
}

int print_tally_table(lumivo_run* run) {
  return exported(run, "print_tally_table", [&] { return run->tally.print_tally_table(); });
}
