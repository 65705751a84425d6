/*
 * Brings concentration units to one spelling and checks that they fit the place where they are
 * used. Text is first respelled and cut to its normal form, then split at the slash, and both
 * halves are looked up in fixed lists. The check for a single line of a solution works on units
 * already in normal form.
 */
#include "input/units.h"

#include <algorithm>
#include <array>
#include <span>

#include "util/text.h"

namespace lumivo {
namespace {

// Order matters where one spelling begins another: with "gram" before "grams", the latter would
// become "gs".
struct Spelling {
  std::string_view from;
  std::string_view to;
};

// Applied in this order, each once.
constexpr std::array<Spelling, 15> TO_NORMAL_FORM = {{
    {"milli", "m"},
    {"micro", "u"},
    {"grams", "g"},
    {"gram", "g"},
    {"moles", "Mol"},
    {"mole", "Mol"},
    {"mol", "Mol"},
    {"liter", "l"},
    {"kgh", "kgw"},
    {"ppt", "g/kgs"},
    {"ppm", "mg/kgs"},
    {"ppb", "ug/kgs"},
    {"equivalents", "eq"},
    {"equivalent", "eq"},
    {"equiv", "eq"},
}};

constexpr std::array<Spelling, 4> TO_PRINTED_FORM = {{
    {"kgs", "kg solution"},
    {"kgw", "kg water"},
    {"/l", "/L"},
    {"Mol", "mol"},
}};

constexpr std::array<std::string_view, 9> AMOUNTS = {"Mol", "mMol", "uMol", "g",  "mg",
                                                     "ug",  "eq",   "meq",  "ueq"};
constexpr std::array<std::string_view, 3> DENOMINATORS = {"/l", "/kgs", "/kgw"};

std::string respell(std::string text, std::span<const Spelling> spellings) {
  for (const Spelling& spelling : spellings) replace(spelling.from, spelling.to, text);
  return text;
}

std::string normal_form(std::string_view text) {
  std::string units = respell(str_tolower(squeeze_white(text)), TO_NORMAL_FORM);
  for (const std::string_view denominator : DENOMINATORS) {
    // Drops what follows the denominator. "mol/kgh2o" has become "Mol/kgw2o" by now and ends as
    // "Mol/kgw".
    const std::size_t at = units.find(denominator);
    if (at != std::string::npos) units.resize(at + denominator.size());
  }
  return units;
}

// Without a slash this is the whole text and denominator_of is empty, so is_known refuses a bare
// "mMol". Both return views into the argument, which must outlive them.
std::string_view amount_of(std::string_view units) { return units.substr(0, units.find('/')); }

std::string_view denominator_of(std::string_view units) {
  return units.substr(amount_of(units).size());
}

bool is_known(std::string_view units) {
  return std::ranges::count(AMOUNTS, amount_of(units)) > 0 &&
         std::ranges::count(DENOMINATORS, denominator_of(units)) > 0;
}

}  // namespace

std::optional<std::string> parse_units(std::string_view text) {
  std::string units = normal_form(text);
  if (!is_known(units)) return std::nullopt;
  return units;
}

std::optional<std::string> check_units(Messages& msg, std::string_view text) {
  std::optional<std::string> units = parse_units(text);
  if (!units) msg.input_error_msg("Unknown unit, %s.", normal_form(text));
  return units;
}

std::optional<std::string> check_units(Messages& msg, std::string_view units, Quantity quantity,
                                       std::string_view default_units) {
  std::string taken(units);
  if (quantity == Quantity::alkalinity) {
    // Only the amount changes, so "mMol/kgw" becomes "meq/kgw".
    if (replace("Mol", "eq", taken)) {
      msg.warning_msg("Alkalinity given in moles, assumed to be equivalents.");
    }
  } else if (contains(taken, "eq")) {
    msg.input_error_msg("Only alkalinity can be entered in equivalents.");
    return std::nullopt;
  }
  // Amounts may differ from the default, denominators may not: with "mMol/kgw" as default,
  // "mg/kgw" passes and "mg/l" is refused.
  if (denominator_of(taken) == denominator_of(default_units)) return taken;
  msg.input_error_msg("Units for master species, %s, are not compatible with default units, %s.",
                      respell(taken, TO_PRINTED_FORM),
                      respell(std::string(default_units), TO_PRINTED_FORM));
  return std::nullopt;
}

}  // namespace lumivo
