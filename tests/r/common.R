# Shared by the R tests, which start in the project's folder and work in an empty one.
project <- getwd()
library_path <- normalizePath(Sys.getenv("LUMIVO_LIBRARY", "build/lumivo.so"))
console_path <- normalizePath(Sys.getenv("LUMIVO_CONSOLE", "build/quovex"))
entry <- getNativeSymbolInfo("Lumivomain", dyn.load(library_path))
setwd(tempdir())

data_path <- function(name) file.path(project, "tests", "data", name)
uncommented <- function(lines) sub("#.*", "", lines)
waters <- uncommented(readLines(data_path("waters.txt")))
lines_of <- function(text) strsplit(text, "[\n;]")[[1]]

# Calls the entry with every part switched on.
call_entry <- function(input, database = waters, simulations = 1, punch = 0, report = NULL,
                       verbose = FALSE) {
  files <- c("", "problem", if (is.null(report)) "" else report, "database",
             substr(c(!is.null(report), verbose), 1, 1))
  .Call(entry, files, c(length(input), simulations, punch, length(database)), input, database,
        c(7, rep(1, 6), punch > 0))
}

# The value of an expression, with what it wrote to the console and to the error stream.
observed <- function(expression) {
  errors <- capture.output(type = "message", console <- capture.output(value <- expression))
  list(value = value, console = console, errors = errors)
}

calculate <- function(...) observed(call_entry(...))$value

described <- function(result, name) result$desc$val[match(name, result$desc$name)]

# The selected output as a data frame, or NULL when there is none.
read_selected_output <- function(path) {
  if (!file.exists(path) || file.size(path) == 0) return(NULL)
  rows <- Filter(function(row) any(nzchar(row)), lapply(strsplit(readLines(path), "\t"), trimws))
  headings <- rows[[1]][nzchar(rows[[1]])]
  columns <- lapply(seq_along(headings), function(j) {
    type.convert(vapply(rows[-1], `[`, "", j), as.is = TRUE)
  })
  data.frame(setNames(columns, headings), check.names = FALSE)
}

open_files <- function() length(list.files("/proc/self/fd"))

test <- function(name, body) {
  cat(name, "\n")
  eval(substitute(body), new.env(parent = parent.frame()))
  invisible()
}
