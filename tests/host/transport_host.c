/* A small host: it reacts one cell with every kind of reactant, and checks that the tally's
 * differences account for the change in the solution. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

  CHECK(free_tally_table(run) && !get_tally_table_rows_columns(run, &rows, &columns) && rows == 0);
  CHECK(lumivo_end(run));
  return 0;
}
