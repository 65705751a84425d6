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

test("A simulation that calculates nothing has a result, whatever it redefines", {
  stopifnot(calculate(character())$elements$elem == "Pure water")
  later <- c("EQUILIBRIUM_PHASES 1; Gypsum; USE solution none", "COPY equilibrium_phases 1 2",
             "PHASES; Calcite; CaCO3 = Ca+2 + CO3-2", "SOLUTION_SPECIES; Na+ = Na+")
  for (text in later) {
    results <- calculate(c(calcite, "SAVE equilibrium_phases 2", "END", lines_of(text)), simulations = 2, punch = 3)
    stopifnot(is.list(results[[2]]))
  }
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
  expected <- observed(list(call(input, 2), call("USE solution x y z", 1), call("MIX", 1)))$value
  tortured <- observed({
    gctorture(TRUE)
    value <- list(call(input, 2), call("USE solution x y z", 1), call("MIX", 1))
    gctorture(FALSE)
    value
  })$value
  stopifnot(identical(tortured, expected))
})

test("No call leaves a trace in the next", stopifnot(identical(calculate(calcite, punch = 3), first)))
