/* The interface of lumivo.so for a host transport program; docs/host-transport.md shows its use.
 *
 * Every function that answers an int answers 1 for success and 0 for failure. The text of an error
 * goes to the run's report or, without one, to standard error. Runs share nothing, so different
 * threads may drive different runs. A pointer to an array or to a result must not be null. */
#ifndef LUMIVO_HOST_H
#define LUMIVO_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

#define LUMIVO_API __attribute__((visibility("default")))

struct lumivo_run;

/* The kinds of entity: the type of a tally column, and the index of a user number. */
enum lumivo_entity_type {
  LUMIVO_SOLUTION,
  LUMIVO_REACTION,
  LUMIVO_EXCHANGE,
  LUMIVO_SURFACE,
  LUMIVO_GAS_PHASE,
  LUMIVO_PURE_PHASE,
  LUMIVO_SOLID_SOLUTION,
  LUMIVO_KINETICS,
  LUMIVO_ENTITY_TYPES
};

enum lumivo_tally_buffer { LUMIVO_INITIAL, LUMIVO_FINAL, LUMIVO_DIFFERENCE };

struct lumivo_cell {
  int number;         /* the user number of its solution and its reactants */
  int n_conservative; /* the solution is first copied to this number, unless it is negative */
  double time;        /* at the start of the step, s */
  double volume;      /* these four are only passed on to BASIC programs */
  double pore_volume;
  double porosity;
  double saturation;
};

/* Asked now and then during long work, where an R session would be asked about Ctrl-C: in the
 * iterations of the solver and the integrator, and between cells and copies. When it answers
 * nonzero, the work stops as on a fatal error, with the error "Interrupted.": the function that was
 * called answers 0 (lumivo_start null), and the results of an unfinished cell are not saved. The
 * run can go on. It is called often, so it should be cheap, such as a look at a clock or at a flag
 * that a signal handler sets. */
typedef int (*lumivo_interrupt)(void* cookie);

/* Reads a database and calculates every simulation of a problem, both texts being as in a file.
 * `report_file` may be null. Answers null on failure. */
LUMIVO_API struct lumivo_run* lumivo_start(const char* database, const char* problem,
                                           const char* report_file);

/* The same, with `interrupt` (which may be null) asked from the start with `cookie`. */
LUMIVO_API struct lumivo_run* lumivo_start_interruptible(const char* database, const char* problem,
                                                         const char* report_file,
                                                         lumivo_interrupt interrupt, void* cookie);

/* Replaces the interrupt of a run; null removes it. */
LUMIVO_API int lumivo_set_interrupt(struct lumivo_run* run, lumivo_interrupt interrupt,
                                    void* cookie);

/* Reacts a cell over the time step of its KINETICS, and saves the results under its number. The
 * cell's time must be finite and not negative. */
LUMIVO_API int lumivo_run_cell(struct lumivo_run* run, const struct lumivo_cell* cell);

/* Closes the files and releases the run; fails when a file could not be written. */
LUMIVO_API int lumivo_end(struct lumivo_run* run);

/* Each replaces the steps of an entity by one, and fails when there is none of that number or
 * the value is not finite, a temperature is below absolute zero or a time is negative. */
LUMIVO_API int set_reaction_moles(struct lumivo_run* run, int n_user, double moles);
LUMIVO_API int set_reaction_temperature(struct lumivo_run* run, int n_user, double celsius);
LUMIVO_API int set_kinetics_time(struct lumivo_run* run, int n_user, double seconds);

/* The tally table has a row for each element but H and O, and a column for each reactant. The
 * functions below fail until it is built. */
LUMIVO_API int build_tally_table(struct lumivo_run* run);
LUMIVO_API int free_tally_table(struct lumivo_run* run);
LUMIVO_API int get_tally_table_rows_columns(struct lumivo_run* run, int* rows, int* columns);

/* A heading stays valid until the run ends. */
LUMIVO_API int get_tally_table_row_heading(struct lumivo_run* run, int row, const char** heading);
LUMIVO_API int get_tally_table_column_heading(struct lumivo_run* run, int column, int* type,
                                              const char** heading);

/* Notes what the entities of the given user numbers hold; a negative number skips its kind. Column
 * 0 takes solution `n_conservative` and column 1 the cell's solution, neither as LUMIVO_INITIAL. */
LUMIVO_API int fill_tally_table(struct lumivo_run* run, const int n_user[LUMIVO_ENTITY_TYPES],
                                int n_conservative, int buffer);
LUMIVO_API int zero_tally_table(struct lumivo_run* run);
LUMIVO_API int diff_tally_table(struct lumivo_run* run);

/* Writes a column-major array: the final moles of the two solutions, then for each further column
 * its final less its initial moles, divided by `volume`, which must be finite and not 0. */
LUMIVO_API int store_tally_table(struct lumivo_run* run, double* array, int leading_dimension,
                                 int columns, double volume);
LUMIVO_API int print_tally_table(struct lumivo_run* run);

#ifdef __cplusplus
}
#endif

#endif
