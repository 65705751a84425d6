# Calling Lumivo from R. Copy these two functions into your own script.

# Loads the library and answers its entry.
load_lumivo <- function(path = Sys.getenv("LUMIVO_LIBRARY", "build/lumivo.so")) {
  getNativeSymbolInfo("Lumivomain", dyn.load(path))
}

# Calculates a problem. `input` and `database` are character vectors, one line to an element.
#   simulations  how many END-separated simulations to run; above 1 the answer is a list of results
#   punch        how many values of USER_PUNCH to return
#   report       the name of a report file; SELECTED_OUTPUT and -dump write files only with one
#   parts        which parts the result is to have
lumivo <- function(entry, input, database, simulations = 1, punch = 0, report = NULL,
                   parts = c("elements", "desc", "species", "SI")) {
  # The entry cuts no comment off the end of a line.
  input <- sub("#.*", "", input)
  database <- sub("#.*", "", database)

  files <- c("", "problem", if (is.null(report)) "" else report, "database",
             if (is.null(report)) "F" else "T", "F")
  sizes <- c(length(input), simulations, punch, length(database))
  switches <- c(c("kin", "elements", "desc", "species", "pphases", "SI") %in% parts, punch > 0)
  result <- .Call(entry, files, sizes, input, database, c(sum(switches), switches))

  if (is.integer(result) || !is.null(result$error)) stop("Lumivo failed; see the errors above or in the report")
  result
}
