/*
 * Reads one assemblage of solid solutions, then checks and sorts it. A line that is not an option
 * starts a new solid solution, which becomes the current one, and the option lines after it fill
 * in its components, parameters and temperature. Parameters are stored as given, with `input_case`
 * recording which form they have, so that they can be converted later. Checks wait until the block
 * has been read, because components and parameters may come in either order.
 */
#include <algorithm>

#include "input/blocks.h"
#include "input/entity_header.h"
#include "input/options.h"

namespace lumivo {
namespace {

constexpr std::size_t BINARY = 2;  // components

void report_no_solid_solution(Reader& reader) {
  reader.line_error("No solid solution defined before option, %s.", reader.option_name);
}

/// name [moles]
SSComp read_component(Reader& reader) {
  // A name alone is valid and leaves `moles` at the default of `SSComp`. Text that is not a number
  // is reported and gives 0, so the component is still returned and reading goes on.
  SSComp comp{.name = reader.name()};
  if (reader.at_end()) return comp;
  const std::optional<double> moles = reader.number();
  if (!moles) reader.line_error("Expected moles of solid solution.");
  comp.moles = moles.value_or(0);
  return comp;
}

void add_component(Reader& reader, SS& s_s) { s_s.comps.push_back(read_component(reader)); }

// Makes the action for a numbered component, where 1 goes to index 0 and 2 to index 1. The list is
// first padded to two places, so `comp2` may come before `comp1`; a place that is never filled
// stays nameless until `check_components` removes it.
auto end_member(int number) {
  return [number](Reader& reader, SS& s_s) {
    if (s_s.comps.size() < BINARY) s_s.comps.resize(BINARY);
    SSComp& place = s_s.comps[static_cast<std::size_t>(number - 1)];
    const SSComp comp = read_component(reader);
    // Giving the same name again is accepted and updates the moles. A different name is an error,
    // also when the place was filled by a plain `comp` line, yet the new component is still
    // stored.
    if (place.name && place.name != comp.name) {
      reader.line_error("Component %d of solid solution %s is already defined.", number, s_s.name);
    }
    place = comp;
  };
}

/// The Guggenheim parameters themselves, of which the second or both may be left out.
auto guggenheim(SSInputCase form) {
  return [form](Reader& reader, SS& s_s) {
    s_s.input_case = form;
    // The count is ignored, unlike in `derived_from`, so a parameter that is left out keeps the
    // value it had.
    reader.numbers({&s_s.p[0], &s_s.p[1]});
  };
}

/// The reading of the options that name the assemblage in their messages.
class SolidSolutionBlock {
 public:
  // The block keeps a reference and its actions capture `this`, so both the assemblage and this
  // object must outlive the call of `read`.
  explicit SolidSolutionBlock(SSAssemblage& assemblage) : assemblage_(assemblage) {}

  void read(Reader& reader);

 private:
  /// Data from which tidying derives the Guggenheim parameters; all of them must be given.
  Action derived_from(SSInputCase form, int count, const char* expected) {
    return current_.apply([this, form, count, expected](Reader& reader, SS& s_s) {
      s_s.input_case = form;
      // Only the first `count` places of `p` are offered to the reader. Fewer numbers than that
      // are an error, but the form and the numbers already read stay in place.
      if (reader.numbers(std::span(s_s.p).first(static_cast<std::size_t>(count))) == count) return;
      reader.error("Expected %s, assemblage %d, solid solution %s", expected, assemblage_.n_user,
                   s_s.name);
    });
  }

  /// `zero` is the zero of the scale, in K.
  Action temperature(double zero, const char* scale, const char* standard) {
    return current_.apply([this, zero, scale, standard](Reader& reader, SS& s_s) {
      const std::optional<double> value = reader.number();
      // The stored temperature is in kelvin for both options: `tempk 300` adds 0 and gives 300,
      // while `tempc` adds `ZERO_CELSIUS`. Without a number the reference temperature is used, and
      // `standard` is the text that names it in the unit of the option.
      s_s.tk = value ? *value + zero : T_REFERENCE;
      if (value) return;
      reader.warning(
          "Expected temperature (%s) for parameters, assemblage %d, solid solution %s, using %s",
          scale, assemblage_.n_user, s_s.name, standard);
    });
  }

  SSAssemblage& assemblage_;
  Current<SS> current_{report_no_solid_solution};
};

void SolidSolutionBlock::read(Reader& reader) {
  using enum SSInputCase;
  const auto add_solid_solution = [this](Reader& line) {
    // The pointer is to the newest element. Adding another may move the earlier ones, so do not
    // keep a pointer past the next call.
    return &assemblage_.s_s.emplace_back(SS{.name = line.name()});
  };
  const Options options = {
      {"component", current_.apply(add_component)},
      {"comp", same_as("component")},
      {"parms", same_as("gugg_nondimensional")},
      {"gugg_nondimensional", current_.apply(guggenheim(gugg_nondimensional))},
      {"gugg_kj", current_.apply(guggenheim(gugg_kj))},
      {"activity_coefficients",
       derived_from(activity_coefficients, 4,
                    "4 parameters to calculate a0 and a1 from two activity coefficients")},
      {"distribution_coefficients",
       derived_from(distribution_coefficients, 4,
                    "4 parameters to calculate a0 and a1 from two distribution coefficients")},
      {"miscibility_gap",
       derived_from(miscibility_gap, 2,
                    "2 miscibility gap fractions of component 2 to calculate a0 and a1")},
      {"spinodal_gap",
       derived_from(spinodal_gap, 2,
                    "2 spinodal gap fractions of component 2 to calculate a0 and a1")},
      {"critical_point",
       derived_from(critical_point, 2,
                    "fraction of component 2 and critical temperature to calculate a0 and a1")},
      {"alyotropic_point",
       derived_from(
           alyotropic_point, 2,
           "fraction of component 2 and sigma pi at alyotropic point to calculate a0 and a1")},
      {"temp", same_as("tempc")},
      {"tempk", temperature(0, "Kelvin", "298.15 K")},
      {"tempc", temperature(ZERO_CELSIUS, "Celcius", "25 C")},
      {"thompson", derived_from(thompson, 2,
                                "Wg2 and Wg1 Thompson-Waldbaum parameters to calculate a0 and a1")},
      {"margules",
       derived_from(margules, 2, "alpha2 and alpha3 Margules parameters to calculate a0 and a1")},
      {"comp1", current_.apply(end_member(1))},
      {"comp2", current_.apply(end_member(2))},
  };
  read_options(reader, "SOLID_SOLUTIONS", options, current_.defined_by(add_solid_solution));
}

void check_components(Reader& reader, SS& s_s) {
  // Nameless components are removed before the count, so a block with `comp2` alone is left with
  // one component. If a parameter is nonzero the first message appears, otherwise the one about
  // the missing name; the two are not given together.
  const bool unnamed =
      std::erase_if(s_s.comps, [](const SSComp& comp) { return comp.name.view().empty(); }) > 0;
  // Nonideal is judged by the values, not by `input_case`: with both parameters 0, a solid
  // solution may have three components or more.
  const bool nonideal = s_s.p[0] != 0 || s_s.p[1] != 0;
  if (nonideal && s_s.comps.size() != BINARY) {
    reader.error(
        "Solid solution, %s, is nonideal. Must define exactly two components (-comp1 and -comp2).",
        s_s.name);
  } else if (unnamed) {
    reader.error("Solid solution, %s, has a component without a name.", s_s.name);
  }
  check_distinct(reader, s_s.comps, sformat("solid solution %s", s_s.name));
}

}  // namespace

void read_solid_solutions(Reader& reader) {
  Store& store = reader.store;
  SSAssemblage& assemblage =
      define_entity(reader, store.entities.s_s_assemblage, store.use.s_s_assemblage);
  SolidSolutionBlock(assemblage).read(reader);
  // Sorting comes last, when no action still points at an element that it would move. It is
  // stable, so solid solutions that compare equal stay in input order.
  for (SS& s_s : assemblage.s_s) check_components(reader, s_s);
  std::ranges::stable_sort(assemblage.s_s, name_compare);
}

}  // namespace lumivo
