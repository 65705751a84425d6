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

test("The status of a failed run is never 0", {
  writeLines(c("MIX", "1 1", rep("x", 256)), "errors.inp")
  stopifnot(quovex("errors.inp", "report.txt", database)$status == 255,
            quovex("problem.inp", "/dev/full", database)$status != 0)
})
