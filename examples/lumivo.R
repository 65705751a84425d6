# Calling Lumivo from R. Copy these two functions into your own script.

# Loads the library and answers its entry.
load_lumivo <- function(path = Sys.getenv("LUMIVO_LIBRARY", "build/lumivo.so")) {
  getNativeSymbolInfo("Lumivomain", dyn.load(path))
}

# Calculates a problem. `input` and `database` are character vectors of lines (an element may hold
# several); `database` may also be the name of its file.
#   simulations  how many END-separated simulations to run, by default all that `input` holds; with
#                more than 1 the answer is a list of results, one for each
#   punch        how many values of USER_PUNCH to return
#   report       the name of the report file, a temporary one by default; NULL writes no files at
#                all, and then warnings go unseen. SELECTED_OUTPUT and -dump write files only with one
#   parts        which parts the result is to have
# Each warning of the calculation becomes an R warning, and a failure an R error that gives the
# calculation's errors.
lumivo <- function(entry, input, database, simulations = NULL, punch = 0, report = tempfile(fileext = ".out"),
                   parts = c("elements", "desc", "species", "SI")) {
  # No database is a single line, but its file's name is.
  if (length(database) == 1 && !grepl("[\r\n]", database)) {
    if (!file.exists(database)) {
      stop("`database` must be the lines of a database or the name of its file; there is no file ",
           database, call. = FALSE)
    }
    database <- readLines(database)
  }
  # The entry cuts no comment off the end of a line, so the lines are split first, and then at each ';'
  # that the comment did not hide, so that every END is counted.
  lines <- function(text) {
    split <- function(text, at) unlist(lapply(strsplit(text, at), function(held) if (length(held)) held else ""))
    split(sub("#.*", "", split(text, "\r\n|\r|\n")), ";")
  }
  input <- lines(input)
  database <- lines(database)

  # A simulation ends at END, and the text after the last one is one more.
  ends <- grepl("^[[:space:]]*(end|eof)([[:space:]]|$)", input, ignore.case = TRUE)
  rest <- input[seq_along(input) > max(0, which(ends))]
  count <- max(1, sum(ends) + any(grepl("[^[:space:]]", rest)))
  if (is.null(simulations)) {
    simulations <- count
  } else if (simulations < count) {
    warning(sprintf("Only the first %d of the %d simulations of the input were run.", max(1, simulations), count),
            call. = FALSE)
  }

  files <- c("", "problem", if (is.null(report)) "" else report, "database",
             if (is.null(report)) "F" else "T", "F")
  sizes <- c(length(input), simulations, punch, length(database))
  switches <- c(c("kin", "elements", "desc", "species", "pphases", "SI") %in% parts, punch > 0)
  if (missing(report)) on.exit(unlink(report))
  result <- .Call(entry, files, sizes, input, database, c(sum(switches), switches))

  written <- if (!is.null(report) && file.exists(report)) readLines(report, warn = FALSE) else character()
  for (line in grep("^WARNING: ", written, value = TRUE)) warning(sub("^WARNING: ", "", line), call. = FALSE)
  if (is.integer(result) || !is.null(result$error)) {
    errors <- sub("^RLIB_ERROR: ", "", grep("^RLIB_ERROR: ", written, value = TRUE))
    if (length(errors) == 0) errors <- "see the errors above"
    stop(paste(c("Lumivo failed:", errors), collapse = "\n  "), call. = FALSE)
  }
  result
}
