#pragma once

#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "input/reader.h"

// A block is read by handing `read_options` the table of its options:
//
//   const Options options = {
//       {"cells", set_int(advection.count_ad_cells)},
//       {"print", read_print_cells, Continuation::continues},
//       {"print_cells", same_as("print")},
//   };
//   read_options(reader, "ADVECTION", options);
namespace lumivo {

/// Reads the rest of a line.
using Action = std::function<void(Reader&)>;

/// What an option does to the data lines that follow it.
enum class Continuation {
  ends,       // they are lines of the block
  continues,  // they are read as if the option stood in front of them
  unchanged,  // they continue whatever they would have continued without it
};

struct Synonym {
  std::string_view of;
};

/// The action and the continuation of another row of the table.
constexpr Synonym same_as(std::string_view name) { return {name}; }

struct Option {
  Option(std::string_view word, Action reads, Continuation after = Continuation::ends)
      : name(word), action(std::move(reads)), continuation(after) {}
  Option(std::string_view word, Synonym synonym) : name(word), synonym_of(synonym.of) {}

  std::string_view name;  // in lower case, without the dash
  Action action;
  Continuation continuation = Continuation::ends;
  std::string_view synonym_of;
};

/// The order matters: an abbreviation selects the first row that begins with it.
using Options = std::initializer_list<Option>;
/// What the option loop reads: a table as it is written, or one put together from parts.
using OptionTable = std::span<const Option>;

/// Reads the lines of a block up to the next keyword. A line that neither is nor continues an
/// option goes to `data_line`; without one it is unknown input, like an option that is not in the
/// table.
void read_options(Reader& reader, std::string_view block, OptionTable options,
                  const Action& data_line = {});

/// Reports "Unknown input in <block> keyword." with the line.
void unknown_input(Reader& reader, std::string_view block);

// The commonest actions. A number that cannot be read leaves its target as it was.
Action set_switch(bool& target);
Action set_number(double& target);
Action set_int(int& target);

/// Takes a word as the number of an option. One that begins like a number but is not wholly one,
/// such as 7,5 or 1e3x, is reported with the line; any other word is no number, in silence.
std::optional<double> option_number(Reader& reader);
std::optional<int> option_integer(Reader& reader);

/// Takes a word as a whole number from `least` to `most`. Any other word, be it a fraction, a
/// number out of range or no number at all, is reported with the line, and the answer is empty.
std::optional<int> option_count(Reader& reader, int least,
                                int most = std::numeric_limits<int>::max());
/// Reads such a number, if the line has a word left; nothing leaves the target as it was.
Action set_count(int& target, int least, int most = std::numeric_limits<int>::max());

/// An option without arguments.
template <class T>
Action set_to(T& target, T value) {
  return [&target, value](Reader&) { target = value; };
}

/// Calls `read(reader, target)`.
template <class T, class Read>
Action into(T& target, Read read) {
  return [&target, read](Reader& reader) { read(reader, target); };
}

/// The record that the last data line of a block has defined, and that its options apply to.
template <class T>
struct Current {
  /// Calls `read(reader, record)`, or `report_missing` when there is no record.
  template <class Read>
  Action apply(Read read) {
    return [this, read](Reader& reader) {
      if (record) {
        read(reader, *record);
      } else {
        report_missing(reader);
      }
    };
  }

  /// Makes the record that `define(reader)` answers, which may be null, the current one.
  template <class Define>
  Action defined_by(Define define) {
    return [this, define](Reader& reader) { record = define(reader); };
  }

  void (*report_missing)(Reader&);
  T* record = nullptr;
};

// The steps of `read_options`, for the blocks that need a loop of their own.

enum class Match { exact, prefix };

/// The first row that a word selects, ignoring case, or null.
const Option* find_option(std::string_view word, OptionTable options, Match match);

enum class OptionCode { end_of_block, option, unknown, data };

struct OptionLine {
  OptionCode code;
  const Option* option = nullptr;  // with synonyms resolved
};

/// The option of the current line with the cursor put behind it, or null. Synonyms are resolved.
const Option* match_option(Reader& reader, OptionTable options);

/// Reads, classifies and echoes the next line. An option is written with a dash and may then be
/// abbreviated, or in full without one; the cursor is left behind it. An unknown one is reported.
OptionLine get_option(Reader& reader, OptionTable options);

/// Reports every line up to the next option of the table or the end of the block.
OptionLine next_keyword_or_option(Reader& reader, OptionTable options);

}  // namespace lumivo
