source("tests/r/common.R")

water <- lines_of("SOLUTION 1; pH 7.5; Ca 1; Na 2; Cl 2; C 2 charge; END")
calcite <- c(head(water, -1), lines_of("EQUILIBRIUM_PHASES 1; Calcite 0 1
  USER_PUNCH; 10 PUNCH EQUI(\"Calcite\"), \"text\", TOT(\"Na\"), 4"))
first <- calculate(calcite, punch = 3)

test("A bad argument is an R error that names it", {
  good <- list(files = c("", "p", "", "d", "F", "F"), sizes = c(length(water), 1, 0, length(waters)),
               input = water, database = waters, outputs = c(1, 0, 0, 1, 0, 0, 0, 0))
  bad <- list(
    files = good$files[-1], files = replace(good$files, 5, NA), files = sum,
    sizes = 1:3, sizes = replace(good$sizes, 3, -1), sizes = replace(good$sizes, 1, NA),
    input = water[-1], input = replace(water, 2, NA), input = character(), database = waters[1:5],
    outputs = good$outputs[-8], outputs = rep(1, 8), outputs = replace(good$outputs, 2, NA),
    # What no input can fill is refused before memory is taken for it.
    sizes = replace(good$sizes, 2, 1e8), sizes = replace(good$sizes, 2, length(water) + 2),
    sizes = replace(good$sizes, 3, 1e8), sizes = replace(good$sizes, 3, 100001),
    outputs = replace(good$outputs, 1, 8), outputs = replace(good$outputs, 1, 1e8))
  for (i in seq_along(bad)) {
    arguments <- replace(good, names(bad)[i], bad[i])
    said <- tryCatch(do.call(.Call, c(list(entry), unname(arguments))), error = conditionMessage)
    stopifnot(is.character(said), grepl(sprintf("argument '%s'", names(bad)[i]), said))
  }
  stopifnot(identical(names(do.call(.Call, c(list(entry), unname(good)))), "desc"))
  most <- replace(good, c("sizes", "outputs"),
                  list(replace(good$sizes, 2:3, c(length(water) + 1, 100000)), replace(good$outputs, 1, 7)))
  results <- do.call(.Call, c(list(entry), unname(most)))
  stopifnot(length(results) == length(water) + 1, length(results[[1]]) == 7, is.null(results[[2]]))
})

test("A failing stage answers its token, and its errors are not lost", {
  failures <- list(
    process_file_names = list(quote(call_entry(water, report = "no/such/folder")), "Error opening file"),
    database = list(quote(call_entry(water, database = character())), "H2O not defined."),
    run_simulation = list(quote(call_entry(c("EQUILIBRIUM_PHASES", "Cheese"))), "Cheese"),
    run_simulation = list(quote(call_entry(c(head(water, -1), "USER_PUNCH", "10 GOTO 99"), punch = 1)),
                          "Fatal Basic error in USER_PUNCH."),
    do_status = list(quote(call_entry(water, report = "/dev/full")), "Error writing file, /dev/full."))
  for (i in seq_along(failures)) {
    seen <- observed(eval(failures[[i]][[1]]))
    stopifnot(identical(names(seen$value), c("error", "token")), seen$value$error >= 1L,
              seen$value$token == names(failures)[i],
              any(startsWith(seen$console, paste("--> BUM! exit on error", names(failures)[i]))),
              startsWith(seen$errors[1], "RLIB_ERROR: "),
              any(grepl(failures[[i]][[2]], seen$errors, fixed = TRUE)))
  }
  reported <- observed(call_entry(c("EQUILIBRIUM_PHASES", "Cheese"), report = "report.txt"))
  stopifnot(length(reported$errors) == 0, tail(readLines("report.txt"), 1) == "Stopping.")
})

test("The result has its parts in order, and NA where no row reaches", {
  stopifnot(identical(names(first), c("kin", "elements", "desc", "species", "pphases", "SI", "punch")),
            is.null(first$kin), length(first$species$Mname) == 50, is.na(first$species$Mmolal[50]),
            all.equal(first$punch, c(first$pphases$moles, NA, 0.002), tolerance = 1e-4),
            all.equal(first$pphases$delta, first$pphases$moles - 1))

  seen <- observed(call_entry(water, verbose = TRUE))
  result <- seen$value
  stopifnot(identical(names(result), c("kin", "elements", "desc", "species", "SI", "", "")),
            result$elements$ann[result$elements$elem == "C"] == "Charge Balance",
            result$desc$dim == 14, described(result, "pH") == 7.5,
            identical(seen$console, c(":: Lumivo called with 1 simulations ",
                                      ": deb :: Error: kinetics_ptr== NULL",
                                      ":: No pure phases in the solution", ":: Seems ok, bye!")))
})

test("An element that holds line breaks or semicolons is read as the lines it holds", {
  separate <- calculate(lines_of("SOLUTION 1; pH 8; Ca 1; Cl 2; END; SOLUTION 2; temp 40; Na 3; Cl 3"),
                        simulations = 2)
  stopifnot(described(separate[[1]], "pH") == 8, described(separate[[2]], "temp") == 40,
            all.equal(with(separate[[1]]$elements, setNames(molal, elem))[c("Ca", "Cl")], c(Ca = 1e-3, Cl = 2e-3)))
  for (line_break in c("\n", "\r\n", "\r")) {
    joined <- function(...) paste(c(...), collapse = line_break)
    inputs <- list(joined("SOLUTION 1", " pH 8", " Ca 1", " Cl 2", "END", "SOLUTION 2", " temp 40", " Na 3", " Cl 3"),
                   c(joined("SOLUTION 1", " pH 8", ""), joined(" Ca 1", " Cl 2"),
                     joined("END", "SOLUTION 2", " temp 40", " Na 3", " Cl 3", "")))
    for (input in inputs) stopifnot(identical(calculate(input, simulations = 2), separate))
    # The database too, with its lines counted for how many simulations may be asked for.
    stopifnot(identical(calculate(inputs[[1]], joined(waters), simulations = 2), separate),
              identical(calculate(inputs[[1]], simulations = 3)[1:2], separate))
  }
  # A ';' ends a line, as in a file: what follows it is not lost.
  stopifnot(identical(calculate(c("SOLUTION 1; pH 8; Ca 1; Cl 2; END", "SOLUTION 2; temp 40", " Na 3; Cl 3"),
                                simulations = 2), separate))
})

test("An answer too large to hold is refused before anything runs, and each result is held once", {
  input <- c("USER_PUNCH", "10 PUNCH 1", rep(lines_of("SOLUTION 1; Na 1; Cl 1; END"), 101))
  refused <- tryCatch(call_entry(input, simulations = 101, punch = 1e5, report = "large.txt"), error = conditionMessage)
  stopifnot(grepl("argument 'sizes'", refused), grepl("10000000", refused), !file.exists("large.txt"))

  # In a process of its own, whose peak of memory is that of this call.
  saveRDS(list(library = library_path, input = input[seq_len(2 + 4 * 100)], database = waters), "large.rds")
  writeLines(c('a <- readRDS("large.rds")', 'entry <- getNativeSymbolInfo("Lumivomain", dyn.load(a$library))',
               'peak_kb <- function() as.numeric(gsub("\\\\D", "", grep("^VmHWM", readLines("/proc/self/status"), value = TRUE)))',
               'before <- peak_kb()',
               'r <- .Call(entry, c("", "p", "", "d", "F", "F"), c(length(a$input), 100, 1e5, length(a$database)),',
               '           a$input, a$database, c(1, rep(0, 6), 1))',
               'saveRDS(list(kb = peak_kb() - before, punch = lapply(r, `[[`, "punch")), "large.rds")'), "large.R")
  stopifnot(system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", "large.R")) == 0)
  large <- readRDS("large.rds")
  values_kb <- 100 * 1e5 * 8 / 1024
  stopifnot(length(large$punch) == 100, all(vapply(large$punch, function(p) p[1] == 1 && all(is.na(p[-1])), TRUE)),
            large$kb < 1.5 * values_kb)
})

test("More than 50 elements lengthen the element vectors", {
  names <- paste0("Q", as.vector(outer(letters[1:8], letters[1:8], paste0)))
  database <- c(waters[waters != "END"], "SOLUTION_MASTER_SPECIES", paste(names, names, "0 1 1"),
                "SOLUTION_SPECIES", paste(names, "=", names))
  result <- calculate(c("SOLUTION", paste(names, 1)), database)
  stopifnot(all(names %in% result$species$Mname), !anyNA(result$species$Mmolal))
})

test("A phase that is defined through another has a saturation index", {
  result <- calculate(c(lines_of("PHASES; Twin; CaCO3 + CO2(g) + H2O = Ca+2 + 2HCO3-; log_k -5"), water))
  si <- setNames(result$SI$SI, result$SI$names)
  act <- setNames(result$species$act, result$species$name)
  stopifnot(all.equal(si[["Twin"]], log10(act[["Ca+2"]] * act[["HCO3-"]]^2 / act[["H2O"]]) - si[["CO2(g)"]] + 5))
})

test("Only as many simulations run as are asked for", {
  two <- c(water, lines_of("SOLUTION 2; pH 4; END"))
  several <- calculate(two, simulations = 3)
  stopifnot(described(calculate(two), "pH") == 7.5, length(several) == 3,
            described(several[[2]], "pH") == 4, is.null(several[[3]]))
  seen <- observed(call_entry(c(water, "USE solution 9", "REACTION", "NaCl"), simulations = 2))
  stopifnot(identical(seen$value, 1L), "RLIB_ERROR: Solution 9 not found." %in% seen$errors)
})

test("A call that calculates nothing fails, and says so", {
  nothing <- list(character(), "SOLUTON 1", lines_of("SOLUTON 1; pH 8; Ca 1; Cl 2"), "TITLE Only words",
                  lines_of("EQUILIBRIUM_PHASES 1; Calcite"), lines_of("PHASES; Salt; NaCl = Na+ + Cl-; END"))
  for (input in nothing) {
    for (simulations in seq_len(min(2, length(input) + 1))) {
      seen <- observed(call_entry(input, simulations = simulations))
      stopifnot(identical(seen$value, list(error = 1L, token = "run_simulation")),
                "RLIB_ERROR: Nothing was calculated: no simulation that was run defines a solution." %in% seen$errors)
    }
  }
  # A simulation has no result until something has been calculated; later ones keep the last one.
  results <- calculate(c("PHASES", "Salt", "NaCl = Na+ + Cl-", "END", water, "TITLE Only words", "END"),
                       simulations = 4)
  stopifnot(is.null(results[[1]]), described(results[[2]], "pH") == 7.5, identical(results[[3]], results[[2]]),
            is.null(results[[4]]))
})

test("A simulation that calculates nothing answers the last calculation, whatever it redefines", {
  later <- c("EQUILIBRIUM_PHASES 1; Gypsum; USE solution none", "COPY equilibrium_phases 1 2",
             "PHASES; Calcite; CaCO3 = Ca+2 + CO3-2", "SOLUTION_SPECIES; Na+ = Na+",
             "PHASES; Portlandite; Ca(OH)2 + 2H+ = Ca+2 + 2H2O; log_k 22.8",
             "RATES; Slow; -start; 10 SAVE 0; -end", "SOLUTION_MASTER_SPECIES; Q Q+ 0 Q 1; SOLUTION_SPECIES; Q+ = Q+")
  for (text in later) {
    results <- calculate(c(calcite, "SAVE equilibrium_phases 2", "END", lines_of(text)), simulations = 2, punch = 3)
    stopifnot(identical(results[[2]], results[[1]]))
  }
})

test("Inverse models leave the result as the simulation's own calculations made it", {
  example <- uncommented(readLines(file.path(project, "examples", "inverse.inp")))
  block <- grep("^INVERSE_MODELING", example):(grep("^END", example) - 1)
  waters <- example[-c(block, length(example))]
  reacted <- c(waters, lines_of("EQUILIBRIUM_PHASES 1; Calcite 0 0.1; REACTION 1; CO2 1; 2 mmol in 2 steps
    USER_PUNCH; 10 PUNCH SI(\"Gypsum\"), TOT(\"C\"), EQUI(\"Calcite\")"))
  mixed <- lines_of("SOLUTION 1; pH 7.0; Ca 1.0; Na 0.5; Cl 0.6 charge; C(4) 2.2; S(6) 0.3; -isotope 13C -14 1
    SOLUTION 2; pH 7.4; Ca 1.6; Na 1.5; Cl 1.2 charge; C(4) 3.0; S(6) 0.8; -isotope 13C -12 1
    SOLUTION 3; pH 7.2; Ca 1.4; Na 1.1; Cl 0.9 charge; C(4) 2.6; S(6) 0.6; -isotope 13C -13 1")
  cases <- list(
    list(without = waters, inverse = example[block]),
    list(without = reacted, inverse = c(example[block], "-uncertainty 0.08", "-pat_varloke wells")),
    list(without = mixed, inverse = lines_of("INVERSE_MODELING; -solutions 1 2 3; -uncertainty 0.05
      -balances; Na; Cl; pH 0.05; -isotopes 13C
      -phases; Calcite precipitate 13C 2 1; Gypsum; CO2(g) dissolve 13C -20 2; NaX; CaX2")))
  for (case in cases) {
    for (punch in c(0, 3)) {
      stopifnot(identical(calculate(c(case$without, case$inverse), punch = punch), calculate(case$without, punch = punch)))
    }
    # Defined in a simulation of its own, which has nothing else to calculate.
    results <- calculate(c(case$without, "END", case$inverse), simulations = 2, punch = 3)
    stopifnot(identical(results[[2]], calculate(case$without, punch = 3)))
  }
  stopifnot(file.exists("wells.pat"), file.exists("wells-1.mod"))
})

test("A call writes the files that the console writes, whether or not it asks for the punch vector", {
  problem <- lines_of("SELECTED_OUTPUT; -reset false; -totals Ca
    USER_PUNCH; -headings hardness mark; 10 PUNCH (TOT(\"Ca\") + TOT(\"Mg\")) * 100087, \"x\"
      20 PRINT \"pun\" + \"ched\"
    SOLUTION 1; Ca 1.4; Mg 0.6; Cl 4
    END
    SOLUTION 2; Ca 0.5; Cl 1
    USE solution 2; REACTION 1; MgCl2 1; 1 mmol in 2 steps
    END
    SELECTED_OUTPUT; -totals Mg; -user_punch false
    SOLUTION 3; Mg 1; Cl 2
    END
    SELECTED_OUTPUT; -file second.tsv; -user_punch true; -pH
    USER_PUNCH; -headings sodium; 10 PUNCH TOT(\"Na\")
    SOLUTION 4; Na 2; Cl 2
    END")
  files <- c("selected.out", "second.tsv")
  punched <- function(report) sum(startsWith(readLines(report), "punched"))
  writeLines(problem, "punched.inp")
  stopifnot(system2(console_path, shQuote(c("punched.inp", "console.txt", data_path("waters.txt"))),
                    stderr = FALSE) == 0)
  console <- lapply(files, readLines)
  for (punch in c(0, 2)) {
    unlink(files)
    results <- calculate(problem, simulations = 4, punch = punch, report = "r.txt")
    stopifnot(identical(lapply(files, readLines), console), punched("r.txt") == punched("console.txt"))
  }
  stopifnot(all.equal(results[[1]]$punch, c(200.17, NA), tolerance = 1e-4),
            all.equal(results[[4]]$punch, c(0.002, NA), tolerance = 1e-4))
})

test("The result depends neither on the report, nor on SAVE, nor on blank lines", {
  stopifnot(identical(calculate(calcite, punch = 3, report = "report.txt"), first),
            identical(readLines("report.txt", 4),
                      c("   Input file: problem", "  Output file: report.txt", "Database file: database", "")),
            # Saving a solution counts totals below 1e-25 as none.
            all.equal(calculate(c(calcite, "SAVE equilibrium_phases 1", "SAVE solution 1"), punch = 3), first,
                      tolerance = 1e-25, scale = 1),
            identical(calculate(c(rbind(calcite, "", "  # remark")), punch = 3), first))
})

test("The entry protects what it creates", {
  files <- list("", "p", "", "d", "F", "F")
  input <- c(calcite, "END", water)
  call <- function(input, simulations) {
    .Call(entry, files, c(length(input), simulations, 3, length(waters)), input, waters, c(7, rep(1, 7)))
  }
  expected <- observed(list(call(input, 2), call(calcite, 1), call("USE solution x y z", 1), call("MIX", 1)))$value
  tortured <- observed({
    gctorture(TRUE)
    value <- list(call(input, 2), call(calcite, 1), call("USE solution x y z", 1), call("MIX", 1))
    gctorture(FALSE)
    value
  })$value
  stopifnot(identical(tortured, expected))
})

test("No call leaves a trace in the next", stopifnot(identical(calculate(calcite, punch = 3), first)))
