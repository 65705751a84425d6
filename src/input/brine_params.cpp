/*
 * Reads the PITZER and SIT blocks into the brine parameters of the database. Each block is a table
 * of options: parameter_list makes those that head lines of coefficients, and the others set
 * switches or are further spellings. Both blocks share one line parser but fill separate lists.
 */
#include "store/brine_params.h"

#include "input/blocks.h"
#include "input/options.h"

namespace lumivo {
namespace {

/// The species and up to six coefficients; none when the line lacks a species or every number.
std::optional<PitzParam> pitz_param_read(Reader& reader, PitzParamType type) {
  PitzParam param{.type = type};
  for (int i = 0; i < species_count(type); ++i) {
    if (reader.at_end()) return std::nullopt;
    param.species[i] = reader.name();
  }
  // One number is enough. For a type with two species, a line of two names and one number gives a
  // parameter, while two names alone give none.
  if (reader.numbers(param.a) == 0) return std::nullopt;
  return param;
}

/// An option that heads the lines of one kind of parameter. Its own line holds none.
Option parameter_list(std::string_view name, PitzParamType type, std::vector<PitzParam>& params) {
  const auto read_line = [type, &params](Reader& reader) {
    // The action runs for the option's own line and again for each line that continues it, where
    // the option name is empty. After -b0, a line with species and numbers is therefore stored as
    // b0.
    if (!reader.option_name.empty()) return;
    if (const auto param = pitz_param_read(reader, type)) pitz_param_store(params, *param);
  };
  return {name, read_line, Continuation::continues};
}

}  // namespace

void read_pitzer(Reader& reader) {
  using enum PitzParamType;
  BrineParams& brine = reader.db.brine;
  const Options options = {
      parameter_list("b0", b0, brine.pitz_params),
      parameter_list("b1", b1, brine.pitz_params),
      parameter_list("b2", b2, brine.pitz_params),
      parameter_list("c0", c0, brine.pitz_params),
      parameter_list("theta", theta, brine.pitz_params),
      parameter_list("lamda", lamda, brine.pitz_params),
      parameter_list("zeta", zeta, brine.pitz_params),
      parameter_list("psi", psi, brine.pitz_params),
      {"macinnes", set_switch(brine.ICON)},
      {"macinnis", same_as("macinnes")},
      {"mac", same_as("macinnes")},
      {"redox", set_switch(brine.pitzer_pe)},
      {"pe", same_as("redox")},
      parameter_list("alphas", alphas, brine.pitz_params),
      parameter_list("mu", mu, brine.pitz_params),
      parameter_list("eta", eta, brine.pitz_params),
      {"etheta", set_switch(brine.use_etheta)},
      {"use_etheta", same_as("etheta")},
  };
  read_options(reader, "PITZER", options);
  // Set after the options are read, so an exception from reading leaves the model as it was.
  brine.pitzer_model = true;
}

void read_sit(Reader& reader) {
  BrineParams& brine = reader.db.brine;
  const Options options = {
      parameter_list("epsilon", PitzParamType::sit_epsilon, brine.sit_params),
      parameter_list("epsilon1", PitzParamType::sit_epsilon1, brine.sit_params),
  };
  read_options(reader, "SIT", options);
  brine.sit_model = true;
}

}  // namespace lumivo
