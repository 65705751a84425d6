# Runs one case of tests/cases, whose README describes the format.
case_path <- normalizePath(commandArgs(trailingOnly = TRUE)[1])
source("tests/r/common.R")
case <- readLines(case_path)

header <- function(key, default = NULL) {
  pattern <- paste0("^# ", key, ":\\s*")
  found <- sub(pattern, "", grep(pattern, case, value = TRUE))
  if (length(found)) found else default
}

# Answers NULL when the expectation holds, else the reason.
judge <- function(expectation, scope) {
  fields <- trimws(strsplit(expectation, " | ", fixed = TRUE)[[1]])
  got <- tryCatch(eval(str2lang(fields[1]), scope), error = conditionMessage)
  if (length(fields) == 1) return(if (!isTRUE(got)) paste0(fields[1], ": ", toString(got)))
  wanted <- eval(str2lang(fields[2]), baseenv())
  tolerance <- strsplit(fields[3], " +")[[1]]
  allowed <- as.numeric(tolerance[2]) * switch(tolerance[1], abs = 1, rel = abs(wanted))
  if (is.numeric(got) && length(got) == length(wanted) && isTRUE(all(abs(got - wanted) <= allowed))) {
    return(NULL)
  }
  sprintf("%s: got %s, expected %s (%s)", fields[1], toString(format(got, digits = 8)),
          toString(format(wanted, digits = 8)), fields[3])
}

res <- calculate(uncommented(case), uncommented(readLines(data_path(header("database", "waters.txt")))),
                 as.integer(header("simulations", 1)), as.integer(header("punch", 0)), "report.txt")
report <- readLines("report.txt")
scope <- list2env(list(res = res, report = report, sel = read_selected_output("selected.tsv")))

stopifnot(length(header("expect")) > 0)
reasons <- unlist(lapply(header("expect"), judge, scope))
if (length(reasons)) {
  writeLines(c(reasons, head(grep("^RLIB_ERROR", report, value = TRUE), 3)))
  quit(status = 1)
}
