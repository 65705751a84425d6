# Every example runs, and the console and the R entry agree on it.
source("tests/r/common.R")

examples <- file.path(project, "examples")

header <- function(lines, key, default) {
  found <- sub(".*: *", "", grep(paste0("^# ", key, ":"), lines, value = TRUE))
  if (length(found)) found else default
}

# The report from the first calculation on, without the input that the console alone echoes.
calculations <- function(path) {
  lines <- readLines(path)
  marks <- grepl("^(Reading (input )?data|Beginning of|End of simulation)", lines)
  section <- c("Reading", lines[marks])[cumsum(marks) + 1]
  lines[startsWith(section, "Beginning of")]
}

take_selected_output <- function(path) {
  on.exit(unlink(path))
  read_selected_output(path)
}

for (path in Sys.glob(file.path(examples, "*.inp"))) test(basename(path), {
  lines <- readLines(path)
  database <- file.path(examples, "databases", header(lines, "database", "waters.txt"))
  selected <- sub("inp$", "tsv", basename(path))

  stopifnot(system2(console_path, shQuote(c(path, "console.txt", database)), stderr = FALSE) == 0)
  from_console <- take_selected_output(selected)
  result <- calculate(uncommented(lines), uncommented(readLines(database)),
                      simulations = as.integer(header(lines, "simulations", 1)), punch = 2, report = "r.txt")
  from_r <- take_selected_output(selected)

  stopifnot(is.list(result), is.null(result$error), identical(calculations("r.txt"), calculations("console.txt")),
            identical(from_r, from_console))
})

scripts <- list(speciation.R = NULL, parallel.R = NULL, breakthrough.R = file.path(tempdir(), "breakthrough.png"))
setwd(project)
for (script in names(scripts)) test(script, {
  arguments <- shQuote(c("--vanilla", file.path("examples", script), scripts[[script]]))
  stopifnot(system2(file.path(R.home("bin"), "Rscript"), arguments) == 0)
})

test("lumivo() raises the calculation's warnings and errors in R", {
  source(file.path(examples, "lumivo.R"), local = TRUE)
  database <- readLines(file.path(examples, "databases", "waters.txt"))
  before <- list.files(tempdir())
  warned <- character()
  result <- withCallingHandlers(lumivo(entry, c("SOLUTION 1", "  Na 1", "  Cheese 1"), database),
                                warning = function(w) {
                                  warned <<- c(warned, conditionMessage(w))
                                  invokeRestart("muffleWarning")
                                })
  stopifnot(identical(warned, "Could not find element in database, Cheese."),
            identical(result$elements$elem, "Na"), identical(list.files(tempdir()), before))

  failed <- tryCatch(lumivo(entry, c("EQUILIBRIUM_PHASES 1", "  Cheese"), database), error = conditionMessage)
  stopifnot(grepl("^Lumivo failed:", failed), grepl("Cheese", failed))
  stopifnot(is.list(lumivo(entry, c("SOLUTION 1", "  Cheese 1"), database, report = NULL)))
})

test("lumivo() runs every simulation, and takes a database by the name of its file", {
  source(file.path(examples, "lumivo.R"), local = TRUE)
  path <- file.path(examples, "databases", "waters.txt")
  database <- readLines(path)
  two <- c("SOLUTION 1 # a well", "  Na 1", "  Cl 1", "END", "SOLUTION 2\n  temp 40 # warm\n  Ca 1\n  Cl 2")
  results <- lumivo(entry, two, database)
  stopifnot(length(results) == 2, described(results[[2]], "temp") == 40,
            setequal(results[[2]]$elements$elem, c("Ca", "Cl")), identical(lumivo(entry, two, path), results))

  warned <- character()
  first <- withCallingHandlers(lumivo(entry, two, database, simulations = 1), warning = function(w) {
    warned <<- c(warned, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  stopifnot(identical(warned, "Only the first 1 of the 2 simulations of the input were run."),
            identical(first, results[[1]]))
  refused <- tryCatch(lumivo(entry, two, "no/such/database.txt"), error = conditionMessage)
  stopifnot(grepl("must be the lines of a database or the name of its file", refused))
})
