#pragma once

#include <optional>
#include <vector>

#include "solver/system.h"

// Multicomponent diffusion: what each cell's last calculation has left of its diffusing species.
namespace lumivo {

struct McdSpecies {
  const Species* species = nullptr;
  double c = 0;   // mol/kgw; of an exchange species, the equivalent fraction
  double z = 0;   // of an exchange species, that of the ion which it releases
  double dw = 0;  // m2/s at the cell's temperature; 0 where the pores are closed
  double lm = 0;  // these two for aqueous species only
  double lg = 0;
};

/// Both lists are in the order of the species store, so those of two cells can be walked together.
struct McdCell {
  std::vector<McdSpecies> aqueous;
  std::vector<McdSpecies> interlayer;
  double x_total = 0;  // moles of the sites X; 0 without interlayer species
};

/// D(T) / D(25 Celsius) by the Stokes-Einstein relation.
inline double diffusion_temperature_factor(double tc, double tk) {
  return tk * VISCOSITY_AT_25 / (T_REFERENCE * viscosity(tc));
}

class McdSpeciesTable {
 public:
  explicit McdSpeciesTable(const Column& column)
      : sol_D_(column.multi_Dflag ? column.last_number() + 1 : 0) {}

  /// Records the calculation just made as that of a cell.
  void mcd_cell_species(System& sys, int cell);

  const McdCell& operator[](int cell) const { return sol_D_[cell]; }
  /// The largest pore diffusion coefficient recorded so far, m2/s.
  double diffc_max() const { return diffc_max_; }

 private:
  struct ExchangeSpecies {
    const Species* species;
    const Master* sites;
    const Species* released;
    bool on_x;
  };

  void list_model_species(const Model& model);
  void record_aqueous(const System& sys, const CellData& row, double k_t, McdCell& record);
  void record_interlayer(System& sys, const CellData& row, double k_t, McdCell& record);

  std::vector<McdCell> sol_D_;  // by cell
  double diffc_max_ = 0;
  bool warned_of_other_exchanger_ = false;

  // The species of one revision of the model.
  std::optional<int> revision_;
  std::vector<const Species*> solutes_;
  std::vector<ExchangeSpecies> exchange_species_;
};

}  // namespace lumivo
