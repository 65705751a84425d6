#pragma once

namespace lumivo {

/// The definitions of the PITZER and SIT blocks.
struct BrineParams {
  bool pitzer_model = false;  // a PITZER block was read
  bool sit_model = false;     // a SIT block was read
  bool pitzer_pe = false;     // the Pitzer calculation keeps the redox equation
  bool ICON = true;           // MacInnes scaling
  bool use_etheta = true;

  /// Whether activity coefficients are unknowns of the model.
  bool active() const { return pitzer_model || sit_model; }
};

}  // namespace lumivo
