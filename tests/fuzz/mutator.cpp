// Mutations that keep a text readable. One input error ends a run before it calculates, so changes
// of single bytes alone would hardly ever get past the readers.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "fuzz_input.h"
#include "input/keywords.h"
#include "util/text.h"

// Supplied by libFuzzer: it changes the bytes in place and returns the new size, at most max_size.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace lumivo::fuzz {
namespace {

constexpr std::array SMALL_NUMBERS = {"0",  "1",  "2",   "3",   "4",  "5",
                                      "-1", "-2", "0.5", "0-3", "1-9"};
// Among them are both ends of the 32-bit integers, the smallest positive double (5e-324), and
// 46341, the first integer whose square (2147488281) exceeds 2147483647.
constexpr std::array EXTREME_NUMBERS = {
    "1e308", "-1e308", "1e-308",  "5e-324",  "1e150",       "1e-150",     "1e30",
    "-1e30", "1e-30",  "1e9",     "-273.15", "2147483647",  "2147483646", "-2147483648",
    "1000",  "46341",  "1000000", "nan",     "1-2147483647"};
// Names of the default database, above all those that the calculator treats apart.
constexpr std::array ELEMENTS = {"H",     "O",          "E",     "H(0)",  "H(1)",    "O(0)",
                                 "O(-2)", "Alkalinity", "C",     "C(4)",  "C(-4)",   "Na",
                                 "Na(1)", "Cl",         "Ca",    "Fe",    "Fe(3)",   "S(-2)",
                                 "X",     "Hfo",        "Hfo_w", "Hfo_s", "Hfo_psi", "Zz"};
constexpr std::array SPECIES = {
    "H+",  "H2O",  "e-",   "H2", "O2",  "OH-",  "H3O+",    "Na+",     "Cl-",     "Ca+2",    "CO3-2",
    "CO2", "Fe+2", "Fe+3", "X-", "NaX", "CaX2", "Hfo_wOH", "Hfo_sOH", "Hfo_wO-", "Hfo_psi", "Zz"};
constexpr std::array PHASES = {"Calcite",      "Gypsum", "Halite", "Aragonite",
                               "Ferrihydrite", "CO2(g)", "O2(g)",  "Zz"};
// odd_definition() completes these to keywords, such as SURFACE_SPECIES.
constexpr std::array MEDIA = {"SOLUTION", "EXCHANGE", "SURFACE"};
constexpr std::array ENTRIES = {ENTRY_CONSOLE, ENTRY_R, ENTRY_R_WITHOUT_FILES};

// Offsets rather than views, because the text is edited and may be reallocated. The default, an
// empty span at 0, is what any() gives for an empty list, and putting something there inserts it
// at the front.
struct Span {
  std::size_t start = 0;
  std::size_t size = 0;
};

Span span_of(std::string_view part, std::string_view text) {
  // The part must be a view into this very text, or the subtraction has no meaning.
  return {static_cast<std::size_t>(part.data() - text.data()), part.size()};
}

bool is_number(std::string_view word) { return to_double(word).has_value(); }

/// A text, taken apart. Lines and blocks include their newline.
struct Anatomy {
  explicit Anatomy(std::string_view text) {
    for (std::string_view line : split_lines(text)) {
      // The newline is counted in: "pH 7" at offset 10 gives start 10 and size 5. If the last line
      // has none, the span reaches one byte too far, which substr() and replace() cut off.
      const Span whole{span_of(line, text).start, line.size() + 1};
      if (const Keyword* keyword = check_key(line)) {
        // A block starts empty and grows by its keyword line and each line up to the next keyword.
        // Lines before the first keyword belong to no block.
        blocks.push_back({whole.start, 0});
        kinds.push_back(keyword->block);
      }
      if (!blocks.empty()) blocks.back().size += whole.size;
      // A comment line counts towards its block's size, but is not itself offered for mutation.
      if (line.starts_with('#')) continue;
      lines.push_back(whole);
      while (const Token word = copy_token(line)) {
        (is_number(word.text) ? numbers : words).push_back(span_of(word.text, text));
      }
    }
  }

  std::vector<Span> lines, blocks, numbers, words;
  // kinds[i] belongs to blocks[i], so both must grow together.
  std::vector<Block> kinds;  // of the blocks
};

class Mutator {
 public:
  Mutator(const std::uint8_t* data, std::size_t size, unsigned seed)
      : text_(reinterpret_cast<const char*>(data), size), random_(seed) {
    // Anatomy counts a newline for each line, and text appended later has to start on a line of
    // its own.
    if (!text_.ends_with('\n')) text_ += '\n';
  }

  void mutate() {
    // These spans fit the text only until its first change, so each case makes one change and
    // returns.
    const Anatomy own(text_);
    switch (below(20)) {
      case 0:
      case 1: return put(any(own.numbers), any(SMALL_NUMBERS));
      case 2:
      case 3: return put(any(own.numbers), any(EXTREME_NUMBERS));
      case 4: return scale(any(own.numbers));
      case 5: return put(any(own.words), part(text_, any(own.words)));
      case 6: return put(any(below(2) ? own.words : own.numbers), "");
      case 7:
      case 8: return put(any(own.lines), "");
      case 9: return put(any(own.blocks), "");
      case 10: return put_before(any(own.blocks), "END\n");
      case 11: return move(any(own.blocks));
      case 12: return choose_entry();
      // The copy is needed: take_from() would otherwise read from the string that it is changing.
      case 13: return take_from(std::string(text_));
      case 14:
      case 15: return put(any(own.words), any_name());
      case 16:
      case 17: return put_before(any(own.blocks), odd_definition());
      default: return mutate_bytes(any(own.lines));
    }
  }

  /// Takes over a block of another text, one of its lines, or all of it as further simulations.
  void take_from(std::string_view other) {
    const Anatomy own(text_);
    const Anatomy theirs(other);
    if (theirs.blocks.empty()) return;
    const std::size_t chosen = below(theirs.blocks.size());
    const std::string block = part(other, theirs.blocks[chosen]);
    std::vector<Span> alike;
    for (std::size_t i = 0; i < own.blocks.size(); ++i) {
      if (own.kinds[i] == theirs.kinds[chosen]) alike.push_back(own.blocks[i]);
    }

    // Of eight draws, 0 appends the rest of the other text, 1 and 2 insert the block, 3 replaces a
    // block of the same kind, and 4 to 7 add one of its lines after such a block. Without a block
    // of the same kind, 3 to 7 insert as well.
    const std::size_t choice = below(8);
    if (choice == 0) {
      text_.append("END\n").append(other.substr(theirs.blocks[chosen].start));
    } else if (alike.empty() || choice < 3) {
      put_before(any(own.blocks), block);
    } else if (choice == 3) {
      put(any(alike), block);
    } else {
      const Span home = any(alike);
      put({home.start + home.size, 0}, part(block, any(Anatomy(block).lines)));
    }
  }

  // The limit must not be 0; any() checks for an empty list first.
  std::size_t below(std::size_t limit) { return random_() % limit; }

  std::size_t write(std::uint8_t* out, std::size_t max_size) const {
    // A text longer than max_size is cut off there.
    return text_.copy(reinterpret_cast<char*>(out), max_size);
  }

 private:
  template <class List>
  typename List::value_type any(const List& list) {
    return list.empty() ? typename List::value_type() : list[below(list.size())];
  }

  static std::string part(std::string_view text, Span span) {
    return std::string(text.substr(span.start, span.size));
  }

  void put(Span span, std::string_view with) {
    // replace() throws if the start lies beyond the end, but shortens a size that is too large by
    // itself, so only the start is limited here.
    text_.replace(std::min(span.start, text_.size()), span.size, with);
  }
  void put_before(Span span, std::string_view with) { put({span.start, 0}, with); }

  std::string any_name() {
    // Half of the names are elements, a quarter species and a quarter phases.
    return below(2) ? any(ELEMENTS) : below(2) ? any(SPECIES) : any(PHASES);
  }

  /// A definition that is well formed, but makes no chemical sense.
  std::string odd_definition() {
    const std::string medium = any(MEDIA);
    const std::string first = any(SPECIES);
    const std::string second = any(SPECIES);
    const std::string third = any(SPECIES);
    switch (below(6)) {
      case 0:
      case 1:
        // Only SOLUTION gets the three numbers, as in "Na Ca+2 0 1 1".
        return medium + "_MASTER_SPECIES\n" + any(ELEMENTS) + ' ' + first +
               (medium == "SOLUTION" ? " 0 1 1\n" : "\n");
      case 2: return medium + "_SPECIES\n" + first + " = " + first + '\n';
      case 3:
        return medium + "_SPECIES\n" + first + " + " + second + " = " + third + "\n-no_check\n";
      case 4:
        return medium + "_SPECIES\n" + first + " = " + second + "\n-no_check\n-mole_balance " +
               any(ELEMENTS) + '\n';
      default:
        return std::string("PHASES\n") + any(PHASES) + '\n' + first + " = " + second +
               "\n-no_check\n";
    }
  }

  void choose_entry() {
    // An entry line at the front is replaced together with its newline. Without one the span is
    // empty, and the new line is inserted.
    const Span old{0, text_.starts_with(ENTRY_MARK) ? text_.find('\n') + 1 : 0};
    put(old, std::string(ENTRY_MARK).append(any(ENTRIES)) + '\n');
  }

  void scale(Span number) {
    constexpr std::array FACTORS = {-1.0, 1e-6, 1e-3, 0.1, 0.5, 2.0, 10.0, 1e3, 1e6};
    char scaled[32];
    // What does not parse counts as 1. A 5 scaled by 1e-3 becomes "0.005".
    std::snprintf(scaled, sizeof scaled, "%g",
                  to_double(part(text_, number)).value_or(1) * any(FACTORS));
    put(number, scaled);
  }

  void move(Span block) {
    const std::string moved = part(text_, block);
    put(block, "");
    // Removing the block has shifted the offsets, so the text is taken apart again. If it was the
    // only block, it goes to the front.
    put_before(any(Anatomy(text_).blocks), moved);
  }

  /// libFuzzer's own mutations and dictionary, kept to one line.
  void mutate_bytes(Span span) {
    constexpr std::size_t ROOM = 64;
    std::string line = part(text_, span);
    // An empty line, or no line at all, becomes a space, so that there is one byte to mutate.
    if (line.size() < 2) line = " \n";
    // The newline is held back from the mutation and added again below. "pH 7" passes 4 bytes and
    // may grow to 68.
    const std::size_t size = line.size() - 1;
    line.resize(size + ROOM);
    line.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(line.data()), size, line.size()));
    put(span, line + '\n');
  }

  std::string text_;
  std::minstd_rand random_;
};

}  // namespace
}  // namespace lumivo::fuzz

extern "C" [[gnu::visibility("default")]] std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data,
                                                                              std::size_t size,
                                                                              std::size_t max_size,
                                                                              unsigned seed) {
  lumivo::fuzz::Mutator mutator(data, size, seed);
  // One input in 32 goes to libFuzzer as it came, without the edits above.
  if (mutator.below(32) == 0) return LLVMFuzzerMutate(data, size, max_size);
  do {
    // At least one mutation is made, and after each there is a one in four chance of another.
    mutator.mutate();
  } while (mutator.below(4) == 0);
  // Writing over the input is possible because the mutator works on its own copy.
  return mutator.write(data, max_size);
}

extern "C" [[gnu::visibility("default")]] std::size_t LLVMFuzzerCustomCrossOver(
    const std::uint8_t* data, std::size_t size, const std::uint8_t* other, std::size_t other_size,
    std::uint8_t* out, std::size_t max_size, unsigned seed) {
  lumivo::fuzz::Mutator mutator(data, size, seed);
  // If the other text has no keyword, the first is passed on without a change beyond a final
  // newline.
  mutator.take_from({reinterpret_cast<const char*>(other), other_size});
  return mutator.write(out, max_size);
}
