#pragma once

#include "solver/system.h"

// Save-backs: the state of the last calculation, stored as the entity of a user number.
namespace lumivo {

/// Answers the record that it saved into.
Solution& xsolution_save(System& sys, int n_user);

// Each does nothing without an entity of its kind in use, and leaves that kind unresolved.
void xexchange_save(System& sys, int n_user);
void xsurface_save(System& sys, int n_user);
void xgas_save(System& sys, int n_user);
void xpp_assemblage_save(System& sys, int n_user);
void xs_s_assemblage_save(System& sys, int n_user);

/// Saves every kind that `save` asks for, over its range of numbers.
void saver(System& sys);

// Copy the exchanger or the surface in use, if any, with the sites of the gathered system.
void step_save_exch(Store& store, int n_user);
void step_save_surf(Store& store, int n_user);

/// Points the species' diffuse layers at the charge records of the unknowns, after those have
/// moved.
void relink_diffuse_layers(Model& model);

}  // namespace lumivo
