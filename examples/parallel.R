# Spreads many samples over a cluster: how sure is a saturation index, given the analytical errors?
# One call uses one core and shares nothing with any other, so the workers may be on any machines
# that have the library. Run it from the project's folder.
library(parallel)
source("examples/lumivo.R")

library_path <- normalizePath(Sys.getenv("LUMIVO_LIBRARY", "build/lumivo.so"))
database <- readLines("examples/databases/waters.txt")

set.seed(1)
count <- 1000
samples <- sprintf("SOLUTION\n units mg/L\n temp 11\n pH %f\n Ca %f\n Alkalinity %f as HCO3\n Cl 25 charge",
                   rnorm(count, 7.2, 0.1), rnorm(count, 120, 4), rnorm(count, 310, 9))

calcite_si <- function(sample) {
  si <- lumivo(entry, strsplit(sample, "\n")[[1]], database, parts = "SI")$SI
  si$SI[si$names == "Calcite"]
}

cluster <- makeCluster(2)  # or detectCores(), or the names of other machines
clusterExport(cluster, c("load_lumivo", "lumivo", "library_path", "database"))
# An entry is an address in one process, so every worker loads the library itself.
invisible(clusterEvalQ(cluster, entry <- load_lumivo(library_path)))
si <- parSapply(cluster, samples, calcite_si, USE.NAMES = FALSE)
stopCluster(cluster)

cat(sprintf("Calcite: SI %.2f +- %.2f; supersaturated in %.0f %% of %d samples\n",
            mean(si), sd(si), 100 * mean(si > 0), count))
