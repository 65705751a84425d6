# Runs examples/column.inp and plots what leaves the column. From the project's folder:
#   Rscript examples/breakthrough.R [PICTURE.png]
# Without a name, the picture goes to the system's temporary folder (R's own is removed as R ends), and
# the script says where.
source("examples/lumivo.R")

arguments <- commandArgs(trailingOnly = TRUE)
picture <- if (length(arguments) > 0) arguments[1] else file.path(dirname(tempdir()), "breakthrough.png")

entry <- load_lumivo()
input <- readLines("examples/column.inp")
database <- readLines("examples/databases/waters.txt")

# The selected output is written to the working folder, and only along with a report.
home <- setwd(tempdir())
invisible(lumivo(entry, input, database, simulations = 2, report = "column.out"))
outflow <- read.table("column.tsv", header = TRUE, check.names = FALSE)
setwd(home)

# The middle of the last of the 25 cells lies half a shift before the outlet.
volumes <- (outflow$step + 0.5) / 25
solutes <- 1000 * outflow[c("Ca", "S(6)", "Zn")]
colours <- c("#0072B2", "#E69F00", "#CC3311")

png(picture, width = 1200, height = 780, res = 150)
layout(matrix(1:2), heights = c(3, 2))
par(las = 1, bty = "l", xaxs = "i", mgp = c(2.4, 0.7, 0), mar = c(1.8, 4, 2.2, 1), cex = 0.9)
matplot(volumes, solutes, type = "l", lty = 1, lwd = 2.5, col = colours,
        ylim = c(0, 1.2 * max(solutes)), xlab = "", ylab = "mmol/kgw")
title("Acid seepage breaks through a calcareous sand", adj = 0, font.main = 1)
legend("topright", c("calcium", "sulfate", "zinc"), col = colours, lwd = 2.5, bty = "n", horiz = TRUE)
par(mar = c(3.6, 4, 0.6, 1))
plot(volumes, outflow$pH, type = "l", lwd = 2.5, xlab = "Pore volumes", ylab = "pH")
invisible(dev.off())
cat("Wrote", picture, "\n")
