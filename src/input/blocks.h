/*
 * Declares the functions that read the keyword blocks of the input, grouped by what a block
 * defines. They share one signature, so a single type of function pointer fits them all. What a
 * block says is left in the state that the reader gives access to, as read_pitzer does with the
 * database, since nothing is returned.
 */
#pragma once

// The reader of each keyword block. See `Reader` for where one starts and stops.
namespace lumivo {

// A declaration is enough here, because the functions take the reader by reference.
class Reader;

// Thermodynamic definitions.
void read_master_species(Reader& reader);
void read_exchange_master_species(Reader& reader);
void read_surface_master_species(Reader& reader);
void read_solution_species(Reader& reader);
void read_exchange_species(Reader& reader);
void read_surface_species(Reader& reader);
void read_phases(Reader& reader);
void read_named_expressions(Reader& reader);
void read_llnl_aqueous_model_parameters(Reader& reader);
// Fills a parameter list of its own, apart from the one of read_sit, so neither block overwrites
// the other's parameters.
void read_pitzer(Reader& reader);
void read_sit(Reader& reader);
void read_isotopes(Reader& reader);
void read_isotope_ratios(Reader& reader);
void read_isotope_alphas(Reader& reader);

// Programs.
void read_rates(Reader& reader);
void read_calculate_values(Reader& reader);
void read_user_print(Reader& reader);
void read_user_punch(Reader& reader);

// Entities.
void read_solution(Reader& reader);
void read_solution_spread(Reader& reader);
void read_pp_assemblage(Reader& reader);
void read_exchange(Reader& reader);
void read_surface(Reader& reader);
void read_gas_phase(Reader& reader);
void read_solid_solutions(Reader& reader);
void read_kinetics(Reader& reader);
void read_reaction(Reader& reader);
void read_reaction_temperature(Reader& reader);
void read_mix(Reader& reader);

// What to calculate.
void read_use(Reader& reader);
void read_save(Reader& reader);
void read_copy(Reader& reader);
void read_inverse(Reader& reader);
void read_advection(Reader& reader);
void read_transport(Reader& reader);

// Settings.
void read_title(Reader& reader);
void read_incremental_reactions(Reader& reader);
void read_knobs(Reader& reader);
void read_selected_output(Reader& reader);
void read_print(Reader& reader);

}  // namespace lumivo
