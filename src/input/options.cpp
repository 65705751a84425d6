/*
 * Drives the reading of a keyword block from a table of options. get_option fetches a line and
 * matches its first word, and read_options then runs the action of that row or finds another taker
 * for the line. The steps share the reader: its cursor, the name of the last option and the option
 * that data lines continue. The remaining functions build common actions and check the number
 * words that those read.
 */
#include "input/options.h"

#include <cmath>
#include <stdexcept>

namespace lumivo {
namespace {

// For a prefix match the name is cut to the length of the word, so ti matches time, while a word
// longer than the name still fails. Only the word is lowered for the first comparison, as names
// are in lower case already.
bool selects(std::string_view word, std::string_view name, Match match) {
  if (match == Match::prefix) name = name.substr(0, word.size());
  return to_lower(char_at(word)) == char_at(name) && equal_nocase(word, name);
}

void echo_line(Reader& reader) {
  if (!reader.reading_database()) reader.msg.report("\t%s\n", reader.line_save());
}

// A synonym is followed for one step only, so it must name a row with an action of its own. A
// table that breaks this is a programming error, hence the exception instead of an input message.
const Option& resolve_synonym(const Option& option, OptionTable options) {
  if (option.action) return option;
  const Option* meant = find_option(option.synonym_of, options, Match::exact);
  if (!meant || !meant->action) throw std::logic_error("synonym of an option without an action");
  return *meant;
}

// The continuation is settled before the action runs, so an action can still change it. The reader
// keeps a pointer to the row, which is good only as long as the table lives.
void run_option(Reader& reader, const Option& option) {
  if (option.continuation == Continuation::continues) reader.continued_option = &option;
  if (option.continuation == Continuation::ends) reader.end_continuation();
  option.action(reader);
}

}  // namespace

void read_options(Reader& reader, std::string_view block, OptionTable options,
                  const Action& data_line) {
  // Drops an option left over from an earlier block, whose table may be gone.
  reader.end_continuation();
  for (OptionLine line = get_option(reader, options); line.code != OptionCode::end_of_block;
       line = get_option(reader, options)) {
    if (line.option) {
      run_option(reader, *line.option);
    } else if (line.code == OptionCode::data && reader.continued_option) {
      // A line that matches no option has only been peeked at, so the action finds the cursor at
      // its first word. A continued option takes precedence over the handler for data lines.
      reader.continued_option->action(reader);
    } else if (line.code == OptionCode::data && data_line) {
      data_line(reader);
      // It may have read further lines, and met the end of the block.
      if (!reader.in_block()) return;
    } else {
      // An unknown dashed option also arrives here, after get_option has reported it. Ending the
      // continuation keeps later data lines from going to the option before it.
      unknown_input(reader, block);
      reader.end_continuation();
    }
  }
}

void unknown_input(Reader& reader, std::string_view block) {
  reader.line_error("Unknown input in %s keyword.", block);
}

// The actions built here hold references, so a target has to outlive the table that holds its
// action.
Action set_switch(bool& target) {
  return [&target](Reader& reader) { target = reader.true_false(); };
}

template <class Number>
std::optional<Number> checked_value(Reader& reader,
                                    std::optional<Number> (*convert)(std::string_view)) {
  const Token word = reader.token();
  const std::optional<Number> value = convert(word.text);
  // The order of the tests gives a word one message at most: a malformed number is reported by the
  // reader, and only what it lets pass can be reported as not being an integer.
  if (!value && !reader.refuse_malformed_number(word) && word.type == TokenClass::digit) {
    reader.line_error("Expected an integer, found %s.", word.text);
  }
  return value;
}

std::optional<double> option_number(Reader& reader) { return checked_value(reader, to_double); }

std::optional<int> option_integer(Reader& reader) { return checked_value(reader, to_int); }

std::optional<int> option_count(Reader& reader, int least, int most) {
  const Token word = reader.token();
  // Reading a double first lets a number too large for int reach the range check instead of
  // overflowing. The final cast is exact, as the value is by then whole and within int bounds.
  const std::optional<double> value = to_double(word.text);
  if (!value) {
    if (!reader.refuse_malformed_number(word)) {
      reader.line_error("Expected an integer, found %s.", word.text);
    }
    return std::nullopt;
  }
  // A value of 4.0 passes as 4, and 4.5 is refused. A NaN would fail as well, being unequal to
  // itself.
  if (*value != std::floor(*value)) {
    reader.line_error("Expected an integer, found %s.", word.text);
    return std::nullopt;
  }
  if (*value < least || *value > most) {
    // The default upper limit stands for no limit, so the message leaves it out.
    if (most == std::numeric_limits<int>::max()) {
      reader.line_error("Expected an integer of %d or more, found %s.", least, word.text);
    } else {
      reader.line_error("Expected an integer from %d to %d, found %s.", least, most, word.text);
    }
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

Action set_count(int& target, int least, int most) {
  return [&target, least, most](Reader& reader) {
    // The test for the end of the line matters because option_count would report a missing word as
    // an error.
    if (!reader.at_end()) target = option_count(reader, least, most).value_or(target);
  };
}

Action set_number(double& target) {
  return [&target](Reader& reader) { target = option_number(reader).value_or(target); };
}

Action set_int(int& target) {
  return [&target](Reader& reader) { target = option_integer(reader).value_or(target); };
}

const Option* find_option(std::string_view word, OptionTable options, Match match) {
  for (const Option& option : options) {
    if (selects(word, option.name, match)) return &option;
  }
  return nullptr;
}

const Option* match_option(Reader& reader, OptionTable options) {
  const std::string_view word = reader.peek().text;
  const bool dashed = reader.code() == LineCode::option;
  // The dash is cut off before the lookup. A word without one must be the full name, so that data
  // beginning with a few letters of an option is not mistaken for it.
  const Option* option = dashed ? find_option(word.substr(1), options, Match::prefix)
                                : find_option(word, options, Match::exact);
  if (!option) return nullptr;
  if (dashed) {
    reader.replace_first_word(option->name);
  } else {
    reader.token();
  }
  // The name is that of the matched row, before its synonym is resolved, so an action shared by
  // several names can tell which was used.
  reader.option_name = option->name;
  return &resolve_synonym(*option, options);
}

OptionLine get_option(Reader& reader, OptionTable options) {
  // The reader is told not to echo, because whether to do so is decided only after the match.
  if (!reader.next_line({.print = false})) return {OptionCode::end_of_block};

  const Option* option = match_option(reader, options);
  // An unknown option is echoed even when input echo is off, and returning here keeps it from
  // being echoed twice.
  if (!option && reader.code() == LineCode::option) {
    echo_line(reader);
    reader.line_error("Unknown option.");
    return {OptionCode::unknown};
  }
  if (reader.store.pr.echo_input) echo_line(reader);
  return {option ? OptionCode::option : OptionCode::data, option};
}

// Data lines and unknown options are reported and passed over, so the caller gets either a row of
// its table or the end of the block.
OptionLine next_keyword_or_option(Reader& reader, OptionTable options) {
  while (true) {
    const OptionLine line = get_option(reader, options);
    if (line.option || line.code == OptionCode::end_of_block) return line;
    reader.line_error("Expected a keyword or option.");
  }
}

}  // namespace lumivo
