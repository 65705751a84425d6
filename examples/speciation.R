# Speciates a groundwater analysis. Run it from the project's folder, or with `make example`.
source("examples/lumivo.R")  # load_lumivo() and lumivo(), which builds the entry's five arguments

entry <- load_lumivo()
database <- readLines("examples/databases/waters.txt")

well <- c(
  "SOLUTION 1 A well in a limestone aquifer",
  "  units mg/L",
  "  temp 11",
  "  pH 7.2",
  "  Ca 96", "  Mg 12", "  Na 14", "  K 2.1",
  "  Cl 25",
  "  S(6) 38 as SO4",
  "  Alkalinity 310 as HCO3")
result <- lumivo(entry, well, database)

property <- setNames(result$desc$val, result$desc$name)
cat(sprintf("Ionic strength %.4f mol/kgw, charge imbalance %.1f %%\n\n",
            property[["IonicStr"]], property[["Per_Error"]]))

# A species of two elements is listed under both.
species <- unique(na.omit(data.frame(species = result$species$name, molality = result$species$molal,
                                     activity = result$species$act)))
species <- species[species$species != "H2O" & species$molality > 1e-6, ]
print(species[order(-species$molality), ], digits = 3, row.names = FALSE)
cat("\n")
print(data.frame(phase = result$SI$names, SI = round(result$SI$SI, 2)), row.names = FALSE)
