# What a long R session relies on: interrupts return, and calls leave nothing behind.
source("tests/r/common.R")

good <- lines_of("SOLUTION 1; Ca 1; C 2; pH 8; EQUILIBRIUM_PHASES; Calcite; SELECTED_OUTPUT
  USER_PUNCH; 10 PUNCH MU")
first <- calculate(good, punch = 1)

test("An interrupt returns promptly, with the files closed", {
  twins <- paste0("Salt", 1:28)
  endless <- list(
    basic = "SOLUTION; USER_PRINT; 10 GOTO 10",
    transport = "PRINT; -reset false; SOLUTION 0-5; TRANSPORT; -cells 5; -shifts 2000000000",
    advection = "PRINT; -reset false; SOLUTION 0-5; ADVECTION; -cells 5; -shifts 2000000000",
    kinetics = "RATES; Wave; -start; 10 SAVE 1e-3 * SIN(TOTAL_TIME) * TIME; -end; SOLUTION; Na 100; Cl 100
      KINETICS; Wave; -formula NaCl; -steps 1e9; -step_divide 1e9; -bad_step_max 2000000000",
    inverse = paste("PRINT; -reset false; PHASES;", paste0(twins, "; NaCl = Na+ + Cl-;", collapse = ""),
                    "SOLUTION 1; Na 1; Cl 1; K 1; Br 1; Ca 1; S(6) 1;",
                    "SOLUTION 2; Na 2; Cl 2; K 1; Br 1; Ca 1; S(6) 1; INVERSE_MODELING; -solutions 1 2",
                    "; -balances; Alkalinity -1e-6; K; Br; Ca; S(6); -phases;",
                    paste(twins, collapse = ";")))
  files_before <- open_files()
  # The inverse search gives up after its limit of sets, which takes over a second; the interrupt
  # comes well before.
  for (problem in endless) {
    system(sprintf("(sleep 0.25; kill -INT %d)", Sys.getpid()), wait = FALSE)
    outcome <- tryCatch(call_entry(lines_of(problem), report = "report.txt"),
                        interrupt = function(condition) "interrupted")
    stopifnot(identical(outcome, "interrupted"), open_files() == files_before,
              identical(calculate(good, punch = 1), first))
  }
})

test("Ten thousand calls leak neither memory nor files", {
  failing <- lapply(c("SOLUTION; Ca x; SELECTED_OUTPUT", "SOLUTION; USER_PUNCH; 10 a$ = 1",
                      "SELECTED_OUTPUT; SOLUTION; REACTION; NaCl -1", "USE solution 7; REACTION; NaCl"), lines_of)
  resident_kb <- function() {
    gc()
    as.numeric(gsub("\\D", "", grep("^VmRSS", readLines("/proc/self/status"), value = TRUE)))
  }
  alternate <- function(pairs) {
    sink(nullfile())
    on.exit(sink())
    for (i in seq_len(pairs)) {
      stopifnot(call_entry(failing[[i %% 4 + 1]], punch = 1, report = nullfile())$error >= 1)
      last <- call_entry(good, punch = 1, report = if (i %% 10 == 0) nullfile())
    }
    last
  }
  alternate(2000)
  before <- c(resident_kb(), open_files())
  last <- alternate(3000)
  # R itself moves by some hundred kilobytes; a leaked run would show as gigabytes.
  stopifnot(identical(last, first), resident_kb() - before[1] < 2000, open_files() == before[2])
})

test("A time limit ends the reading of a database of many species", {
  n <- 2:200000
  species <- c("SOLUTION_MASTER_SPECIES", "Qq Qq+ 0 Qq 1", "SOLUTION_SPECIES", "Qq+ = Qq+",
               paste0(n, "Qq+ = Qq", n, "+", n), "-log_k -1")
  many <- c(species, waters)
  # Reading and tidying this many species takes far longer than the limit on any machine.
  setTimeLimit(elapsed = 0.1, transient = TRUE)
  outcome <- tryCatch(call_entry(lines_of("SOLUTION; Na 1; Cl 1"), database = many),
                      error = function(condition) conditionMessage(condition))
  setTimeLimit()
  stopifnot(is.character(outcome), grepl("time limit", outcome),
            identical(calculate(good, punch = 1), first))
})
