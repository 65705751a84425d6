/* A small host: it reacts one cell with every kind of reactant, and checks that the tally's
 * differences account for the change in the solution. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lumivo/host.h"

#define CHECK(condition) \
  ((condition) ? (void)0 : (fprintf(stderr, "line %d: %s\n", __LINE__, #condition), exit(1)))

enum { MAX_ROWS = 20, MAX_COLUMNS = 20, CONSERVATIVE = 100 };

static const char PROBLEM[] =
    "RATES; Salt; -start; 10 SAVE 1e-6 * TIME; -end\n"
    "SOLUTION 1; pH 7 charge; Na 5; Ca 1; Mg 1; Cl 7; C 2\n"
    "EXCHANGE 1; X 0.01; -equilibrate 1\n"
    "SURFACE 1; Hfo_w 1e-3 600 1; -equilibrate 1; -donnan\n"
    "END\n"
    "GAS_PHASE 1; -fixed_volume; CO2(g) 0.01\n"
    "EQUILIBRIUM_PHASES 1; Calcite 0 1; Quartz 0 0\n"
    "EQUILIBRIUM_PHASES 2; Calcite 0 CaO 1\n"
    "SOLID_SOLUTIONS 1; Mixed; -comp Aragonite 0; -comp Strontianite 0.01\n"
    "KINETICS 1; Salt; -formula KBr 2; -m 1\n"
    "REACTION 1; MgSO4; 5 mmol\n"
    "REACTION_TEMPERATURE 1; 25\n"
    "END\n";

/* Batch kinetics over the same kind of step. */
static const char LONG_START[] =
    "RATES; Salt; -start; 10 SAVE 1e-6 * TIME; -end\n"
    "SOLUTION 1; Na 1; Cl 1\n"
    "KINETICS 1; Salt; -formula NaCl 1; -m 0; -steps 1e12\n"
    "END\n";

static const char* read_text(const char* name) {
  static char text[1 << 16];
  FILE* file = fopen(name, "r");
  CHECK(file && fread(text, 1, sizeof text - 1, file) > 0 && feof(file));
  fclose(file);
  return text;
}

static int row_of(struct lumivo_run* run, const char* element) {
  const char* heading = "";
  int row = -1;
  while (strcmp(heading, element) != 0) CHECK(get_tally_table_row_heading(run, ++row, &heading));
  return row;
}

static void check_step(struct lumivo_run* run, int rows, int columns, double time) {
  const double volume = 2;
  const int n_user[LUMIVO_ENTITY_TYPES] = {1, 1, 1, 1, 1, 1, 1, 1};
  const struct lumivo_cell cell = {.number = 1, .n_conservative = CONSERVATIVE, .time = time};
  double table[MAX_COLUMNS][MAX_ROWS];

  CHECK(zero_tally_table(run) && fill_tally_table(run, n_user, CONSERVATIVE, LUMIVO_INITIAL));
  CHECK(lumivo_run_cell(run, &cell));
  CHECK(fill_tally_table(run, n_user, CONSERVATIVE, LUMIVO_FINAL));
  CHECK(store_tally_table(run, &table[0][0], MAX_ROWS, MAX_COLUMNS, volume));

  for (int row = 0; row < rows; ++row) {
    double released = 0;
    for (int column = 2; column < columns; ++column) {
      int type = 0;
      const char* heading = NULL;
      CHECK(get_tally_table_column_heading(run, column, &type, &heading));
      released += (type == LUMIVO_REACTION ? volume : -volume) * table[column][row];
    }
    CHECK(fabs(table[1][row] - table[0][row] - released) < 1e-9);
  }
  CHECK(fabs(table[2][row_of(run, "S")] * volume - 1e-3) < 1e-15);
  CHECK(fabs(table[columns - 1][row_of(run, "Br")] * volume + 2 * 1e-6 * 100) < 1e-12);
  CHECK(!store_tally_table(run, &table[0][0], rows - 1, MAX_COLUMNS, volume));
  CHECK(!store_tally_table(run, &table[0][0], MAX_ROWS, MAX_COLUMNS, 0));
  CHECK(!store_tally_table(run, &table[0][0], MAX_ROWS, MAX_COLUMNS, NAN));
}

/* Calcite that dissolves towards saturation over a long step, in many steps of the integrator. */
static const char DISSOLVING[] =
    "SOLUTION 1; units mmol/kgw; pH 6.5; Na 2; Cl 2\n"
    "RATES; Melt; -start; 10 SAVE 2e-7 * (1 - SR(\"Calcite\")) * TIME; -end\n"
    "KINETICS 1; Melt; -formula CaCO3 1; -m 0.01; -steps 30000; -tol 1e-10\n"
    "USE solution none\n"
    "END\n";

static const char DISSOLVING_STIFF[] =
    "SOLUTION 1; units mmol/kgw; pH 6.5; Na 2; Cl 2\n"
    "RATES; Melt; -start; 10 SAVE 2e-7 * (1 - SR(\"Calcite\")) * TIME; -end\n"
    "KINETICS 1; Melt; -formula CaCO3 1; -m 0.01; -steps 30000; -tol 1e-10; -cvode true\n"
    "USE solution none\n"
    "END\n";

/* The same, with a rate that fails once the step is well under way. */
static const char FAILING[] =
    "SOLUTION 1; units mmol/kgw; pH 6.5; Na 2; Cl 2\n"
    "RATES; Melt; -start; 10 SAVE 2e-7 * (1 - SR(\"Calcite\")) * TIME\n"
    "20 IF TOTAL_TIME > 5000 THEN GOTO 999\n -end\n"
    "KINETICS 1; Melt; -formula CaCO3 1; -m 0.01; -steps 30000; -tol 1e-10\n"
    "USE solution none\n"
    "END\n";

enum { HOLDINGS = 2 * 4 }; /* the water and the reactant, by C Ca Cl Na */

/* What cell 1 holds: its water's moles, then what its reactant has lost. */
static void holdings(struct lumivo_run* run, double table[HOLDINGS]) {
  const int n_user[LUMIVO_ENTITY_TYPES] = {1, 1, 1, 1, 1, 1, 1, 1};
  int rows = 0;
  int columns = 0;
  CHECK(build_tally_table(run) && get_tally_table_rows_columns(run, &rows, &columns));
  CHECK(rows == 4 && columns == 3);
  CHECK(zero_tally_table(run) && fill_tally_table(run, n_user, 1, LUMIVO_FINAL));
  double all[3][4];
  CHECK(store_tally_table(run, &all[0][0], 4, 3, 1));
  memcpy(table, &all[1][0], sizeof(double) * HOLDINGS);
}

static int polls_left;
static int stop_when_counted_down(void* cookie) {
  int* polls = cookie;
  ++*polls;
  return --polls_left == 0;
}

/* A cell that does not finish its step leaves what it holds as it was, so a host can take the step
 * again and end where an undisturbed step ends: stopped at its first poll, half-way and at its
 * last. */
static void check_unfinished_cell(const char* database, const char* problem) {
  struct lumivo_run* undisturbed = lumivo_start(database, problem, NULL);
  const struct lumivo_cell cell = {.number = 1, .n_conservative = -1};
  double start[HOLDINGS], end[HOLDINGS], now[HOLDINGS];
  int polls = 0;
  CHECK(undisturbed);
  holdings(undisturbed, start);
  polls_left = -1;
  CHECK(lumivo_set_interrupt(undisturbed, stop_when_counted_down, &polls));
  CHECK(lumivo_run_cell(undisturbed, &cell) && polls > 10);
  holdings(undisturbed, end);
  CHECK(lumivo_end(undisturbed));
  /* What the water gains, the reactant loses, to the solver's tolerance: C, then Ca. */
  for (int element = 0; element < 2; ++element) {
    const double gained = end[element] - start[element];
    CHECK(gained > 1e-5 && fabs(gained - (start[4 + element] - end[4 + element])) < 1e-10);
  }

  const int stops[] = {1, polls / 2, polls};
  for (size_t i = 0; i < sizeof stops / sizeof *stops; ++i) {
    struct lumivo_run* run = lumivo_start(database, problem, NULL);
    int asked = 0;
    CHECK(run);
    polls_left = stops[i];
    CHECK(lumivo_set_interrupt(run, stop_when_counted_down, &asked) &&
          !lumivo_run_cell(run, &cell));
    CHECK(asked == stops[i] && lumivo_set_interrupt(run, NULL, NULL));
    holdings(run, now);
    CHECK(memcmp(now, start, sizeof now) == 0);
    CHECK(lumivo_run_cell(run, &cell));
    holdings(run, now);
    for (int k = 0; k < HOLDINGS; ++k) CHECK(fabs(now[k] - end[k]) <= 1e-12 * fabs(end[k]));
    CHECK(lumivo_end(run));
  }
}

/* A step that fails half-way leaves the cell as it was. */
static void check_failed_cell(const char* database) {
  struct lumivo_run* failing = lumivo_start(database, FAILING, NULL);
  const struct lumivo_cell cell = {.number = 1, .n_conservative = -1};
  double start[HOLDINGS], now[HOLDINGS];
  CHECK(failing);
  holdings(failing, start);
  CHECK(!lumivo_run_cell(failing, &cell));
  holdings(failing, now);
  CHECK(memcmp(now, start, sizeof now) == 0);
  CHECK(lumivo_end(failing));
}

/* Standard error of a call that refuses, for the time of the call. */
static int refused_with(int answer, FILE* scratch, int saved, const char* text) {
  char said[512] = "";
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  rewind(scratch);
  said[fread(said, 1, sizeof said - 1, scratch)] = 0;
  fclose(scratch);
  if (answer != 0 || !strstr(said, text))
    fprintf(stderr, "wanted \"%s\", got \"%s\"\n", text, said);
  return answer == 0 && strstr(said, text) != NULL;
}

#define REFUSED(call, text)                          \
  do {                                               \
    FILE* scratch = tmpfile();                       \
    int saved = dup(2);                              \
    fflush(stderr);                                  \
    dup2(fileno(scratch), 2);                        \
    CHECK(refused_with(call, scratch, saved, text)); \
  } while (0)

/* Every refusal gives its reason; without a run, or without a report, on standard error. */
static void check_refusals(struct lumivo_run* run) {
  const int n_user[LUMIVO_ENTITY_TYPES] = {1, 1, 1, 1, 1, 1, 1, 1};
  const struct lumivo_cell cell = {.number = 1, .n_conservative = -1};
  double table[1];
  int count = 0;
  const char* heading = NULL;
  REFUSED(lumivo_run_cell(run, NULL), "Cell pointer is NULL, lumivo_run_cell");
  REFUSED(lumivo_run_cell(NULL, &cell), "Run pointer is NULL, lumivo_run_cell");
  REFUSED(lumivo_set_interrupt(NULL, NULL, NULL), "Run pointer is NULL, lumivo_set_interrupt");
  REFUSED(lumivo_end(NULL), "Run pointer is NULL, lumivo_end");
  REFUSED(set_reaction_moles(run, 1, NAN), "Moles must be finite, set_reaction_moles");
  REFUSED(set_reaction_moles(run, 2, 1), "Irreversible reaction 2 not found.");
  REFUSED(set_reaction_temperature(run, 1, -INFINITY), "finite, set_reaction_temperature");
  REFUSED(set_reaction_temperature(run, 2, 25), "Temperature 2 not found.");
  REFUSED(set_kinetics_time(run, 1, INFINITY), "finite, set_kinetics_time");
  REFUSED(set_kinetics_time(run, 2, 1), "Kinetics 2 not found.");
  REFUSED(fill_tally_table(run, n_user, 1, 3), "Buffer 3 is not a tally buffer, fill_tally_table");
  REFUSED(fill_tally_table(run, n_user, 1, -1), "Buffer -1 is not a tally buffer");
  REFUSED(build_tally_table(NULL), "build_tally_table");
  REFUSED(free_tally_table(NULL), "free_tally_table");
  REFUSED(zero_tally_table(NULL), "zero_tally_table");
  REFUSED(diff_tally_table(NULL), "diff_tally_table");
  REFUSED(print_tally_table(NULL), "print_tally_table");
  REFUSED(fill_tally_table(NULL, n_user, 1, 0), "fill_tally_table");
  REFUSED(store_tally_table(NULL, table, 1, 1, 1), "store_tally_table");
  REFUSED(get_tally_table_rows_columns(NULL, &count, &count), "get_tally_table_rows_columns");
  REFUSED(get_tally_table_row_heading(NULL, 0, &heading), "get_tally_table_row_heading");
  REFUSED(get_tally_table_column_heading(NULL, 0, &count, &heading),
          "get_tally_table_column_heading");
}

/* Answers nonzero at its hundredth call. */
static int interrupt_at_hundred(void* cookie) {
  int* polls = cookie;
  return ++*polls >= 100;
}

/* A rate that goes on dissolving what is gone makes a step of 1e12 s run for minutes. */
static void check_interrupt(struct lumivo_run* run, const char* database, int rows, int columns) {
  const struct lumivo_cell cell = {.number = 1, .n_conservative = CONSERVATIVE, .time = 300};
  int polls = 0;
  CHECK(lumivo_set_interrupt(run, interrupt_at_hundred, &polls));
  CHECK(set_kinetics_time(run, 1, 1e12) && !lumivo_run_cell(run, &cell) && polls == 100);
  CHECK(lumivo_set_interrupt(run, NULL, NULL) && set_kinetics_time(run, 1, 100));
  check_step(run, rows, columns, 300);

  polls = 0;
  CHECK(!lumivo_start_interruptible(database, LONG_START, NULL, interrupt_at_hundred, &polls));
}

int main(int argc, char** argv) {
  CHECK(argc == 2);
  const char* database = read_text(argv[1]);
  CHECK(!lumivo_start(database, "SOLUTION; Ca x", NULL));
  struct lumivo_run* run = lumivo_start(database, PROBLEM, NULL);
  CHECK(run);

  /* Nothing is done to a table that is not there. */
  const int everything[LUMIVO_ENTITY_TYPES] = {1, 1, 1, 1, 1, 1, 1, 1};
  double cells[1] = {0};
  CHECK(!zero_tally_table(run) && !fill_tally_table(run, everything, 1, LUMIVO_FINAL));
  CHECK(!diff_tally_table(run) && !print_tally_table(run));
  CHECK(!store_tally_table(run, cells, 1, 1, 1));

  int rows = 0;
  int columns = 0;
  CHECK(build_tally_table(run) && get_tally_table_rows_columns(run, &rows, &columns));
  CHECK(rows == 10);    /* Br C Ca Cl K Mg Na S Si Sr: Si only in an empty phase */
  CHECK(columns == 12); /* two solutions, four entities, three phases, two end members, a rate */

  CHECK(set_reaction_moles(run, 1, 1e-3) && set_reaction_temperature(run, 1, 30));
  CHECK(set_kinetics_time(run, 1, 100) && !set_kinetics_time(run, 2, 100));
  CHECK(!set_reaction_moles(run, 1, NAN) && !set_kinetics_time(run, 1, NAN));
  CHECK(!set_reaction_temperature(run, 1, INFINITY) && !lumivo_run_cell(run, NULL));
  CHECK(!set_reaction_temperature(run, 1, -273.16) && !set_kinetics_time(run, 1, -1e-9));
  CHECK(set_reaction_temperature(run, 1, 30));
  const struct lumivo_cell before = {.number = 1, .n_conservative = -1, .time = -1};
  CHECK(!lumivo_run_cell(run, &before));
  check_step(run, rows, columns, 0);
  check_step(run, rows, columns, 100);

  const struct lumivo_cell absent = {.number = 7, .n_conservative = -1};
  CHECK(!lumivo_run_cell(run, &absent));
  check_step(run, rows, columns, 200);
  check_interrupt(run, database, rows, columns);
  check_refusals(run);
  check_unfinished_cell(database, DISSOLVING);
  check_unfinished_cell(database, DISSOLVING_STIFF);
  check_failed_cell(database);

  CHECK(free_tally_table(run) && !get_tally_table_rows_columns(run, &rows, &columns) && rows == 0);
  CHECK(lumivo_end(run));
  return 0;
}
