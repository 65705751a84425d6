source("tests/r/common.R")

database <- data_path("waters.txt")
problem <- c("SOLUTION 1; pH 6  # two lines in one", "Na \\", "  3", "SELECTED_OUTPUT; -reset false; -totals Na",
             "USER_PUNCH; -headings twice", "10 PUNCH 2 * TOT(\"Na\")", "END", "SOLUTION 2; Na 5", "END")
writeLines(problem, "problem.inp")

quovex <- function(..., typed = character()) {
  writeLines(typed, "typed.txt")
  status <- system2(console_path, shQuote(c(...)), stdin = "typed.txt", stdout = "out.txt", stderr = "err.txt",
                    timeout = 60)
  stopifnot(file.size("out.txt") == 0)
  list(status = status, screen = paste(readLines("err.txt"), collapse = "\n"))
}

test("The console runs every simulation of a file, with USER_PUNCH in every row", {
  run <- quovex("problem.inp", "report.txt", database)
  stopifnot(run$status == 0, grepl("End of Run.", run$screen), !grepl("\b", run$screen, fixed = TRUE),
            "Initial solution 2.\t" %in% readLines("report.txt"), file.exists("quovex.log"),
            all.equal(read_selected_output("selected.out"), data.frame(Na = c(3, 5), twice = c(6, 10)) / 1000))
})

test("Names that are left out are asked for", {
  run <- quovex(typed = c("problem.inp", "", database))
  stopifnot(run$status == 0, grepl("Default: problem.inp.out", run$screen), file.exists("problem.inp.out"))
})

test("A run that cannot start says why and how it is called, and harms no input", {
  file.symlink("problem.inp", "alias.inp")
  refusals <- list("End of input" = quovex("problem.inp"),
                   "Can't open file, absent.inp." = quovex("absent.inp", "report.txt", database, typed = "problem.inp"),
                   "Can't open file, \\." = quovex("problem.inp", "report.txt", "."),
                   "Error opening file" = quovex("problem.inp", "no/such/folder", database),
                   "Will not write over" = quovex("problem.inp", "alias.inp", database))
  for (why in names(refusals)) {
    run <- refusals[[why]]
    stopifnot(run$status == 1, grepl(why, run$screen), grepl("Usage: quovex", run$screen))
  }
  stopifnot(identical(readLines("problem.inp"), problem))
})

test("No output of a run goes over its input, its database or its report", {
  file.copy(database, "db.txt", overwrite = TRUE)
  inputs <- list(table = c("SELECTED_OUTPUT; -file db.txt; -totals Na", "SOLUTION 1; Na 1; Cl 1", "END"),
                 column = c("SOLUTION 0-3; Na 1; Cl 1", "TRANSPORT; -cells 3; -shifts 1; -dump column.inp", "END"),
                 report = c("SOLUTION 0-3; Na 1; Cl 1", "TRANSPORT; -cells 3; -shifts 1; -dump ./report.txt", "END"),
                 error = c("SOLUTION 1; pH 7; Na 1; Cl 1", "END", "KNOBS; -iterations 1", "USE solution 1",
                           "EQUILIBRIUM_PHASES 1; Calcite 0 1; Gypsum 0 1", "END"))
  refusals <- c(table = "the database file, db.txt.", column = "the input file, column.inp.",
                report = "the report file, ./report.txt.", error = "the input file, error.inp.")
  for (name in names(inputs)) {
    writeLines(inputs[[name]], paste0(name, ".inp"))
    run <- quovex(paste0(name, ".inp"), "report.txt", "db.txt")
    stopifnot(run$status != 0, grepl(paste("Will not write over", refusals[[name]]), run$screen, fixed = TRUE),
              identical(readLines(paste0(name, ".inp")), inputs[[name]]),
              identical(readLines("db.txt"), readLines(database)),
              "  Output file: report.txt" %in% readLines("report.txt"))
  }
})

test("The status of a failed run is never 0", {
  writeLines(c("MIX", "1 1", rep("x", 256)), "errors.inp")
  stopifnot(quovex("errors.inp", "report.txt", database)$status == 255,
            quovex("problem.inp", "/dev/full", database)$status != 0)
})
