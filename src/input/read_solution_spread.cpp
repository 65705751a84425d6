/*
 * Turns a table into solutions. `read_solution_spread` separates option lines, which change the
 * defaults, from table rows: the first row gives the headings, the second may give units, and the
 * others go to a `RowReader`. That class picks or creates the solution, starts it from the
 * defaults in force and feeds its cells through the reader as rebuilt lines. Because the defaults
 * live in `Spread` and are looked at row by row, an option placed between two rows affects just
 * the rows below it.
 */
#include <algorithm>
#include <map>

#include "input/blocks.h"
#include "input/entity_header.h"
#include "input/options.h"
#include "input/solution_lines.h"

// SOLUTION_SPREAD: solutions as the rows of a tab-separated table. Each filled cell is read as the
// line of a SOLUTION block that its heading, its text and its units make.
namespace lumivo {
namespace {

/// Until tidying gives it one, this is the number of a row that has none.
constexpr int UNNUMBERED = -1;

using SpreadRow = std::vector<std::string>;

// Splits at tabs and keeps empty cells, so that columns stay aligned with the headings. Blanks
// before a cell are dropped, but a tab is not, since it marks an empty cell. A tab at the end adds
// no cell: `Ca`, tab, tab, `5`, tab gives `Ca`, an empty cell and `5`.
SpreadRow split_spread_line(std::string_view line) {
  SpreadRow row;
  while (true) {
    while (is_space(char_at(line)) && line.front() != '\t') line.remove_prefix(1);
    if (line.empty()) return row;
    const std::size_t length = row.emplace_back(line.substr(0, line.find('\t'))).size();
    // Steps over the cell and its tab; the minimum covers the last cell, which may have no tab
    // after it.
    line.remove_prefix(std::min(length + 1, line.size()));
  }
}

/// Empty beyond the end of the row.
std::string_view field(const SpreadRow& row, std::size_t column) {
  return column < row.size() ? row[column] : std::string_view();
}

bool is_numeric(std::string_view text) { return first_token(text).type == TokenClass::digit; }

bool is_one_of(std::string_view word, std::initializer_list<std::string_view> names) {
  return std::ranges::any_of(names,
                             [&](std::string_view name) { return equal_nocase(word, name); });
}

bool is_number_heading(std::string_view heading) { return equal_nocase(heading, "number"); }

bool is_uncertainty_heading(std::string_view heading) {
  return is_one_of(heading, {"uncertainty", "uncertainties", "isotope_uncertainty"});
}

/// A heading row may begin with the name of an option too: the shape of the line decides.
bool has_shape_of_option(std::string_view line, std::string_view option) {
  std::vector<std::string_view> words;
  // `copy_token` moves `cursor` forward, and the loop ends at the first empty token. The words are
  // views into `line`.
  for (std::string_view cursor = line; const Token word = copy_token(cursor);) {
    words.push_back(word.text);
  }
  const bool has_number = words.size() > 1 && to_double(words[1]);

  // `temp 25` is an option, but `temp`, `pH`, `Ca` is a heading row, since it has three words and
  // the second is not a number.
  if (is_one_of(option, {"temp", "dens", "water"})) return words.size() == 2 && has_number;
  if (is_one_of(option, {"units", "redox"})) return words.size() == 2;
  // Up to two more words may follow the number, so `pH 7 charge` still counts as an option.
  if (is_one_of(option, {"ph", "pe"})) return words.size() <= 4 && has_number;
  // The remaining options are judged by tab-separated cells, not words: up to four for `isotope`
  // and up to three for the others.
  return split_spread_line(line).size() < (option == "isotope" ? 5 : 4);
}

Action default_master_variable(double& value, const char* name) {
  // The action keeps a reference to `value`, which must outlive the option table. If no number is
  // given the old default stays, and text after the number only causes a warning.
  return [&value, name](Reader& reader) {
    value = option_number(reader).value_or(value);
    if (reader.at_end()) return;
    reader.warning(
        "Not possible to use phase name or saturation index in definition of default %s in "
        "SOLUTION_SPREAD.",
        name);
  };
}

void read_description(Reader& reader, Solution& solution) {
  solution.description = Description(reader.intern(string_trim_left(reader.rest)));
}

/// The table as far as it has been read, with the defaults that now hold.
struct Spread {
  SolutionDefaults defaults;
  // An entry without a value is an isotope that was named without an uncertainty. The transparent
  // comparison lets `isotope_uncertainty` search with a view and build no string.
  std::map<std::string, std::optional<double>, std::less<>> isotope_uncertainties;
  SpreadRow headings;
  SpreadRow units;
  // Counts table rows, not option lines; 0 means that the headings are still to come.
  int rows_seen = 0;
};

/// name value [uncertainty]; the value is checked, but no row takes it.
void read_default_isotope(Reader& reader, Spread& spread) {
  if (!expect_isotope_name(reader)) return;
  // The entry is made before the ratio is checked, so a line with a bad ratio still leaves the
  // isotope in the map. If no uncertainty follows, an earlier one is kept.
  auto& uncertainty = spread.isotope_uncertainties[std::string(reader.token().text)];
  if (!reader.number()) return reader.error("Expected numeric value for default isotope ratio.");
  if (!reader.at_end()) read_isotope_uncertainty(reader, uncertainty);
}

/// name [uncertainty]
void read_default_uncertainty(Reader& reader, Spread& spread) {
  if (!expect_isotope_name(reader)) return;
  read_isotope_uncertainty(reader, spread.isotope_uncertainties[std::string(reader.token().text)]);
}

/// Reads the cells of one row into its solution.
class RowReader {
 public:
  // `define_solution` runs during construction and uses `reader_`, `spread_` and `row_`. Members
  // are initialised in the order of their declaration, so `solution_` must stay declared after
  // those three.
  RowReader(Reader& reader, const Spread& spread, const SpreadRow& row)
      : reader_(reader), spread_(spread), row_(row), solution_(define_solution()) {}

  void read();

 private:
  Entity read_number_cell();
  Solution& define_solution();
  void read_cell(Options options);
  void read_isotope();
  std::optional<double> isotope_uncertainty(std::string_view isotope_name) const;

  Reader& reader_;
  const Spread& spread_;
  const SpreadRow& row_;
  Solution& solution_;
  std::size_t column_ = 0;
  // Set when an isotope name cannot be read; it ends the loop in `read`, and the cells further
  // right are skipped.
  bool cut_short_ = false;
};

void RowReader::read() {
  start_solution(reader_.db, solution_, spread_.defaults);
  const Options options = {
      {"temp", set_number(solution_.tc)},
      {"temperature", same_as("temp")},
      {"dens", set_number(solution_.density)},
      {"density", same_as("dens")},
      {"units", into(solution_.units, read_units)},
      {"redox", into(solution_, read_default_couple)},
      {"ph", into(solution_, read_ph)},
      {"pe", into(solution_, read_pe)},
      {"unit", same_as("units")},
      {"isotope", [this](Reader&) { read_isotope(); }},
      {"water", into(solution_, read_water)},
      {"description", into(solution_, read_description)},
      {"desc", same_as("description")},
      {"descriptor", same_as("description")},
  };
  // The headings set the number of columns: cells beyond them are ignored, and a row that is too
  // short yields empty cells. `column_` is a member because `isotope_uncertainty` also looks at
  // the column to its right.
  for (; column_ < spread_.headings.size() && !cut_short_; ++column_) read_cell(options);

  std::ranges::stable_sort(solution_.totals, conc_compare);
  finish_solution(reader_, solution_);
  std::ranges::stable_sort(solution_.isotopes, isotope_compare);
}

// Finds the first `number` column and parses its cell through `reader_.rest`. With no such column,
// an empty cell, or a cell that begins with a letter, which is also reported, the row counts as
// unnumbered.
Entity RowReader::read_number_cell() {
  const auto heading = std::ranges::find_if(spread_.headings, is_number_heading);
  if (heading != spread_.headings.end()) {
    reader_.rest = field(row_, static_cast<std::size_t>(heading - spread_.headings.begin()));
    if (is_alpha(char_at(reader_.rest))) {
      reader_.error("Expected solution number or number range in 'number' column, found:  %s.",
                    reader_.rest);
    } else if (!reader_.rest.empty()) {
      return read_number_description(reader_);
    }
  }
  return {.n_user = UNNUMBERED, .n_user_end = UNNUMBERED};
}

Solution& RowReader::define_solution() {
  const Entity header = read_number_cell();
  Entities& entities = reader_.store.entities;
  // This comes before the test for a number, so a row without one is passed on too, as
  // `UNNUMBERED`.
  use_if_first(reader_.store.use.solution, header.n_user);
  // The reference is used only while this row is read. The next row adds its solution after this
  // reader has gone, so growth of the container does not matter here.
  if (header.n_user == UNNUMBERED) return entities.unnumbered_solutions.emplace_back();
  return book_range(reader_, entities.solution,
                    entities.solution.init(header.n_user, header.n_user_end, header.description));
}

void RowReader::read_cell(Options options) {
  const std::string_view heading = spread_.headings[column_];
  const std::string_view cell = field(row_, column_);
  if (heading.empty() || cell.empty()) return;
  if (is_number_heading(heading) || is_uncertainty_heading(heading)) return;

  // Heading `Ca`, cell `40` and unit `mg/l` give the line `Ca 40 mg/l`, which the handlers shared
  // with SOLUTION can read.
  std::string line = std::string(heading).append(" ").append(cell);
  const std::string_view units = field(spread_.units, column_);
  if (!units.empty()) line.append(" ").append(units);
  reader_.substitute_line(std::move(line));

  // The order of the cases matters: option names win, a line marked as an option but not known is
  // an error, and a numeric heading such as `13C` is an isotope. Of the rest, headings that begin
  // with a lower-case letter are passed over silently, so a table may carry extra columns.
  if (const Option* option = match_option(reader_, options)) {
    option->action(reader_);
  } else if (reader_.code() == LineCode::option) {
    reader_.line_error("Unknown option.");
    unknown_input(reader_, "SOLUTION");
  } else if (is_numeric(heading)) {
    read_isotope();
  } else if (!is_lower(heading.front())) {
    read_total(reader_, solution_);
  }
}

void RowReader::read_isotope() {
  if (!expect_isotope_name(reader_)) return;
  // The name is looked at before `read_isotope_name` consumes it, because the search for the
  // uncertainty needs it afterwards.
  const std::string_view name = reader_.peek().text;
  std::optional<Isotope> isotope = read_isotope_name(reader_);
  // A bad name gives up the rest of the row, whereas a bad ratio loses just this isotope.
  cut_short_ = !isotope;
  if (!isotope || !read_isotope_ratio(reader_, *isotope)) return;
  isotope->ratio_uncertainty = isotope_uncertainty(name);
  solution_.isotopes.push_back(*isotope);
}

// A number in the next column wins if that column is headed as an uncertainty. Otherwise the value
// listed for the isotope applies, and failing that there is none. With headings `13C` and
// `uncertainty`, a cell of `0.5` gives 0.5, while a cell that is not a number falls back to the
// list.
std::optional<double> RowReader::isotope_uncertainty(std::string_view isotope_name) const {
  const std::string_view next_cell = field(row_, column_ + 1);
  const std::optional<double> given = to_double(string_trim(next_cell));
  if (is_uncertainty_heading(field(spread_.headings, column_ + 1)) && given) return given;
  const auto listed = spread_.isotope_uncertainties.find(isotope_name);
  return listed == spread_.isotope_uncertainties.end() ? std::nullopt : listed->second;
}

SpreadRow as_headings(SpreadRow row) {
  for (std::string& heading : row) {
    heading = squeeze_white(heading);
    std::ranges::replace(heading, ',', '_');
  }
  return row;
}

void read_row(Reader& reader, Spread& spread) {
  SpreadRow row = split_spread_line(reader.line());
  ++spread.rows_seen;
  if (spread.rows_seen == 1) {
    // Headings are normalised once here, so the later comparisons and rebuilt lines work on the
    // cleaned text.
    spread.headings = as_headings(std::move(row));
  } else if (spread.rows_seen == 2 && std::ranges::none_of(row, is_numeric)) {
    spread.units = std::move(row);
  } else {
    RowReader(reader, spread, row).read();
  }
}

// Only the first table row can be in doubt. Once headings have been seen, or if the line is marked
// as an option, a matching name is taken as the option.
bool is_heading_row(const Reader& reader, const Spread& spread, const Option& option) {
  return spread.rows_seen == 0 && reader.code() != LineCode::option &&
         !has_shape_of_option(reader.line(), option.name);
}

}  // namespace

void read_solution_spread(Reader& reader) {
  Spread spread;
  // The built-in uncertainties go in first, so that option lines can overwrite them by name.
  for (const IsotopeDefault& isotope : iso_defaults) {
    spread.isotope_uncertainties.emplace(isotope.name, isotope.uncertainty);
  }
  SolutionDefaults& defaults = spread.defaults;
  const Options options = {
      {"temp", set_number(defaults.tc)},
      {"temperature", same_as("temp")},
      {"dens", set_number(defaults.density)},
      {"density", same_as("dens")},
      {"units", into(defaults.units, read_units)},
      {"redox", into(defaults.redox, read_couple)},
      {"ph", default_master_variable(defaults.ph, "pH")},
      {"pe", default_master_variable(defaults.pe, "pe")},
      {"unit", same_as("units")},
      {"isotope", into(spread, read_default_isotope)},
      {"water", into(defaults.mass_water, read_mass_water)},
      {"isotope_uncertainty", into(spread, read_default_uncertainty)},
      {"uncertainty", same_as("isotope_uncertainty")},
      {"uncertainties", same_as("isotope_uncertainty")},
  };
  // The loop is written out here because a line that matches an option may still be the heading
  // row, which must be decided before its action runs.
  for (OptionLine line = get_option(reader, options); line.code != OptionCode::end_of_block;
       line = get_option(reader, options)) {
    if (line.code == OptionCode::unknown) {
      unknown_input(reader, "SOLUTION");
    } else if (line.option && !is_heading_row(reader, spread, *line.option)) {
      line.option->action(reader);
    } else {
      read_row(reader, spread);
    }
  }
}

}  // namespace lumivo
