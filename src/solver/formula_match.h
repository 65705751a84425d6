#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "solver/queries.h"

// Sums over the species whose formulas fit a pattern. A pattern may begin or end with "*", and
// {C,[13C]} in it stands for any of the elements listed.
namespace lumivo {

/// A malformed pattern is reported and matches nothing.
bool match_elts_in_species(Messages& msg, std::string_view formula, std::string_view pattern);

/// Takes the next "{...}" off the cursor. An unclosed one is an input error.
std::optional<std::string_view> extract_bracket(Messages& msg, std::string_view& cursor);

/// The species of the model that match; the list holds until the model is compiled anew.
std::vector<const Species*> matching_species(System& sys, std::string_view pattern);

// Moles; with an element, the moles of that element.
double sum_moles(std::span<const Species* const> species, OptionalName element);
double sum_match_species(System& sys, std::string_view pattern, OptionalName element);
double sum_match_gases(System& sys, std::string_view pattern, OptionalName element);
double sum_match_s_s(const System& sys, std::string_view s_s_name, OptionalName element);

}  // namespace lumivo
