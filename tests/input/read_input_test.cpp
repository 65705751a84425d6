/*
 * Drives read_input over whole texts: how a source is cut into passes, how mistakes are reported,
 * and what the selection, settings and program keywords leave in the store. A pass runs up to END
 * or the end of the source, and an empty result says that nothing is left. Many tests read several
 * texts into one Reading, because what matters is what a later pass keeps, replaces or clears;
 * their order of calls is part of the test. Two tests also run the files of the data and cases
 * folders, as they are and damaged.
 */
#include <random>

#include "reading.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;

// Searches the one folder without its subfolders. A directory is listed in no fixed order, so the
// paths are sorted; the seeded damage in DamagedTextsAreReadToTheirEnd depends on meeting the
// files in the same order. A missing folder throws.
std::vector<std::filesystem::path> files_in(const char* folder, const char* extension) {
  std::vector<std::filesystem::path> files;
  const auto tests = std::filesystem::path(LUMIVO_SOURCE_DIR) / "tests";
  for (const auto& entry : std::filesystem::directory_iterator(tests / folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

// Reading heeds an interrupt as often in a few long lines as in many short ones.
TEST(ReadInput, PollsForAnInterruptByTheCharactersRead) {
  std::string parameters;
  for (int i = 0; i < 5000; ++i) parameters += " 1.5";
  std::string text = "KINETICS 1\nRate\n";
  // A line has 6 + 5000 * 4 + 1 = 20,007 characters. A reader that polls between lines and then
  // counts afresh would do so after two lines, or 40,014 characters, which makes 50 polls for 100
  // lines.
  for (int line = 0; line < 100; ++line) text += "-parms" + parameters + "\n";
  Reading reading;
  int polls = 0;
  reading.hooks.poll_interrupt = [&] { ++polls; };
  reading.read(text);
  // 2 MB of text, and a poll for every 32 kB.
  EXPECT_GE(polls, 50);
}

TEST(ReadInput, APassEndsAtEndAndStartsAfresh) {
  Reading reading;
  StreamLineSource source(characters_of(
      "stray;TITLE one;Solution 4;SOLUTION 2;PURE;equilibrium_phase 2;SAVE solution 7;END;"
      "MIX;1 1;eof;END;trailing"));
  // The source is shared, so each call goes on where the last one stopped. The final two calls
  // show that text without an END still makes a pass, and that the one after it gives nothing.
  const auto next = [&] { return read_input(reading, source, InputText::problem); };

  const KeywordCounts first = next().value();
  EXPECT_EQ(first.count(Block::solution), 2);
  EXPECT_EQ(first.count(Block::equilibrium_phases), 2);
  // Solution 4 is selected because it is the first one defined in the pass, although 2 is lower
  // and comes later.
  EXPECT_EQ(reading.use.solution.n_user, 4);
  EXPECT_EQ(reading.out.warnings(), "Unknown input, no keyword has been specified.\n");

  const KeywordCounts second = next().value();
  EXPECT_TRUE(second.has(Block::mix) && !second.has(Block::solution));
  // Selections, save requests and the title last for one pass, and so does the count of warnings.
  EXPECT_FALSE(reading.use.solution.in || reading.save.solution.in || reading.title_x);
  EXPECT_EQ(reading.msg.count_warnings, 0);

  EXPECT_TRUE(next());
  EXPECT_FALSE(next());
}

TEST(ReadInput, DatabaseMustComeFirstInTheProblem) {
  Reading reading;
  // Keywords read as database text don't count as the start of the problem, so DATABASE is still
  // accepted in the next text. After that it is refused even at the head of a new text, because
  // the problem has begun. The file name keeps its inner blank and loses the outer ones.
  reading.try_read("PHASES;DATABASE", InputText::database);
  reading.read("DATABASE  my waters.txt ;END");
  EXPECT_EQ(reading.user_database, "my waters.txt");
  reading.try_read("DATABASE other");
  EXPECT_EQ(reading.out.errors(), "DATABASE must be the first keyword in the input file.\n");
  expect_errors("", {{"DATABASE", "DATABASE file name is missing."}});
}

TEST(ReadInput, EveryMistakeOfATextIsReportedWithItsLine) {
  Reading reading;
  reading.try_read(
      "SOLUTION 1\n 13 -12.5\n Na 1\nMIX 1\n 1 half\n 1 0.5\nEQUILIBRIUM_PHASES\n Calcite high\n"
      "USE rates 1\nKNOBS\n fast\nSOLUTION_SPECIES\n Na+ + Cl-\nGAS_PHASE\n CO2(g) some\n");
  EXPECT_EQ(reading.out.errors(),
            "Expecting element name.\n 13 -12.5\n"
            "Expected a mixing fraction.\n 1 half\n"
            "Expected saturation index.\n Calcite high\n"
            "Expecting keyword solution, mix, kinetics, reaction, reaction_temperature, "
            "equilibrium_phases, exchange, surface, gas_phase, or solid_solutions.\nUSE rates 1\n"
            "Unknown input in KNOBS keyword.\n fast\n"
            "Equation has no equal sign.\n\tNa++Cl-\nParsing equation.\n Na+ + Cl-\n"
            "Expected partial pressure of gas in gas phase.\n CO2(g) some\n");
  // Seven lines are wrong and reading goes on after each: six input errors and one parse error,
  // for the equation, which gives two messages. The good Na line after the bad one is still
  // stored.
  EXPECT_EQ(reading.msg.input_error, 6);
  EXPECT_EQ(reading.msg.parse_error, 1);
  EXPECT_EQ(reading.entities.solution.bsearch(1)->totals.size(), 1U);
}

TEST(ReadInput, TheDatabasesAndCasesReadWithoutErrors) {
  for (const auto& files : {files_in("data", ".txt"), files_in("cases", ".inp")}) {
    // Without this the test would pass on an empty folder.
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
      if (file.filename().string().starts_with("error-")) continue;
      Reading reading;
      StreamLineSource source(characters_of(read_file(file)));
      while (read_input(reading, source, InputText::problem)) {
      }
      EXPECT_EQ(reading.out.errors(), "") << file;
    }
  }
}

TEST(ReadInput, DamagedTextsAreReadToTheirEnd) {
  constexpr std::string_view NOISE = " \t\n;#\\-+*=()[]/.:0e";
  // The fixed seed makes the damage repeatable. A round overwrites up to a fiftieth of the
  // characters with ones that often have a meaning in the input, and since text lives outside the
  // loop the damage grows over five rounds. A text under 50 characters is left as it is, which
  // also avoids a remainder by zero. Errors are allowed; an exception or an endless loop is not.
  std::mt19937 random(1);
  for (const auto& files : {files_in("data", ".txt"), files_in("cases", ".inp")}) {
    for (const std::filesystem::path& file : files) {
      std::string text = read_file(file);
      for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < text.size() / 50; ++i) {
          text[random() % text.size()] = NOISE[random() % NOISE.size()];
        }
        Reading reading;
        StreamLineSource source(characters_of(text));
        EXPECT_NO_THROW(while (read_input(reading, source, InputText::problem)){}) << text;
      }
    }
  }
}

TEST(Selection, UseNamesAnEntityOrNone) {
  Reading reading;
  // USE mix None overrides the selection that MIX 3 made and is marked by -2. Number 0 is valid.
  // USE sets its record without looking for the entity: no surface is defined here.
  reading.read("MIX 3;1 1;USE mix None;USE Equilibria assemblage 0;USE surface;USE reaction 4-6");
  const UseRecord& use = reading.use;
  EXPECT_TRUE(!use.mix.in && use.mix.n_user == -2);
  EXPECT_TRUE(use.surface.in && use.surface.n_user == 1);
  EXPECT_TRUE(use.irrev.in && use.irrev.n_user == 4);
  EXPECT_TRUE(use.pp_assemblage.in && use.pp_assemblage.n_user == 0);
  EXPECT_EQ(reading.out.warnings(),
            "No number given, 1 assumed.\nUSE does not accept a range of numbers, 4-6.\n"
            "Only reaction 4 will be used in the batch-reaction calculation.\n"
            "NOTE--USE is not needed for ADVECTION and TRANSPORT calculations.\n");
}

TEST(Selection, SaveAndCopyTakeRanges) {
  Reading reading;
  // COPY queues a source and a target range without looking for the source, and a single target
  // becomes a range of one, 2 to 2.
  reading.read("SAVE solution as 2-4;SAVE solid_solution 9;COPY kinetics 0 5-10;COPY kinetics 1 2");
  EXPECT_TRUE(reading.save.solution.in);
  EXPECT_EQ(std::pair(reading.save.solution.first, reading.save.solution.last), std::pair(2, 4));
  EXPECT_EQ(reading.save.s_s_assemblage.last, 9);
  EXPECT_THAT(reading.entities.kinetics.copier,
              ElementsAre(::testing::FieldsAre(0, 5, 10), ::testing::FieldsAre(1, 2, 2)));
}

TEST(Selection, WrongKindsAndNumbersAreErrors) {
  // The kinds differ by keyword: a reaction can be used but not saved. equilibrium_phase opens a
  // block, yet isn't accepted after USE.
  expect_errors("", {{"USE equilibrium_phase 1", "Expecting keyword solution, mix,"},
                     {"USE solution -3", "Number must be a positive integer."},
                     {"SAVE reaction 1", "Expecting keyword solution, equilibrium_phases,"},
                     {"SAVE solution -3", "Number must be a positive integer.\nSAVE solution -3"},
                     {"COPY title 1 2", "Expecting keyword solution, mix,"},
                     {"COPY mix -1 2", "Source index number must be a positive integer."},
                     {"COPY mix 1-2 5", "COPY does not accept a range of numbers"},
                     {"COPY mix 1 -3", "Target index number must be a positive integer."},
                     {"COPY mix 1", "Target index number must be a positive integer."}});
}

TEST(Selection, EntityExistsWarnsOfWordsThatNameNoKind) {
  Reading reading;
  reading.read("EQUILIBRIUM_PHASES 2");
  EXPECT_EQ(entity_exists(reading, " Pure phases", 2), true);
  EXPECT_EQ(entity_exists(reading, "pure", 1), false);
  EXPECT_EQ(entity_exists(reading, "gas_phase", 2), false);
  EXPECT_EQ(reading.msg.count_warnings, 0);

  const std::pair<const char*, int> warnings[] = {
      {"end", 2}, {"basalt", 2}, {"rates", 1}, {"solution_s", 1}, {"equilibrium_phase", 1}};
  for (const auto& [word, count] : warnings) {
    // The count adds up between passes, so it is cleared for each word. An empty result means that
    // the word names no kind, as opposed to false for an entity that isn't there.
    reading.msg.count_warnings = 0;
    EXPECT_EQ(entity_exists(reading, word, 2), std::nullopt);
    EXPECT_EQ(reading.msg.count_warnings, count) << word;
  }
}

TEST(Settings, KnobsAndPrintChangeOnlyWhatTheyName) {
  Reading reading;
  // An option with a missing or unreadable value leaves its setting alone, as -tol and -warning
  // many show, while a bare switch such as -d means true. -reset f must come before -si, or it
  // would turn that off again; it doesn't touch selected_output, status or logfile.
  reading.read(
      "DEBUG;-iter 200;-tol;-s 5;-d;-log_file;PRINT;-reset f;-si;-other;-warning many;-censor 1e-6;"
      "INCREMENTAL;USER_GRAPH;-anything goes");
  EXPECT_EQ(reading.knobs.itmax, 200);
  EXPECT_EQ(reading.knobs.ineq_tol, Knobs().ineq_tol);
  EXPECT_EQ(reading.knobs.step_size, 5);
  EXPECT_TRUE(reading.knobs.diagonal_scale && reading.incremental_reactions);
  const PrintSwitches& pr = reading.pr;
  EXPECT_TRUE(pr.saturation_indices && pr.use && pr.selected_output && pr.status && pr.logfile);
  EXPECT_FALSE(pr.species || pr.echo_input || pr.headings);
  EXPECT_EQ(pr.warnings, 100);
  EXPECT_EQ(pr.censor, 1e-6);

  reading.host.korval = true;
  reading.read("KNOBS;-logfile true");
  EXPECT_FALSE(pr.logfile);
  EXPECT_EQ(reading.out.warnings(), "QUOVEX log file is disabled in KORVAL\n");
  expect_errors("", {{"INCREMENTAL_REACTIONS;true", "Unknown input: true"},
                     {"PRINT;-species;false", "Unknown input in PRINT keyword."}});
}

TEST(Settings, SelectedOutputReplacesItsListsAndKeepsItsSwitches) {
  Reading reading;
  reading.read("SELECTED_OUTPUT;-reset false;-temp;-si Calcite;-high");
  // The lists start empty again, so si loses Calcite, while switches such as temp stay. Mg on a
  // line of its own continues -totals. iron and e- are left out, which accounts for the two
  // warnings.
  reading.read("SELECT_OUT;-totals Ca iron [13C];Mg;-m (CO2)2 e-;-equilibria halite");
  const PunchSettings& punch = reading.punch;
  EXPECT_THAT(names_of(punch.totals), ElementsAre("Ca", "[13C]", "Mg"));
  EXPECT_THAT(names_of(punch.molalities), ElementsAre("(CO2)2"));
  EXPECT_THAT(names_of(punch.pure_phases), ElementsAre("halite"));
  EXPECT_TRUE(punch.si.empty());
  EXPECT_TRUE(punch.temp && punch.inverse && punch.user_punch && !punch.ph);
  EXPECT_EQ(reading.knobs.convergence_tolerance, 1e-12);
  EXPECT_EQ(reading.msg.count_warnings, 2);
  expect_errors("SELECTED_OUTPUT;", {{"Ca", "Unknown input in SELECTED_OUTPUT keyword."},
                                     {"-totals;-file x;Ca", "Unknown input in SELECTED_OUTPUT"}});
}

TEST(Settings, TheDefaultSelectedOutputIsOpenedOnce) {
  struct Files : OutputCallback {
    bool wants(OutputKind) const override { return false; }
    void write(OutputKind, std::string_view, bool) override {}
    bool open(OutputKind, std::string_view name) override {
      // The name is recorded before the result is decided, so a failed attempt shows in the list
      // too.
      opened.emplace_back(name);
      return name != "locked";
    }
    std::vector<std::string> opened;
  } files;
  Reading reading;
  reading.msg.add_output_callback(&files);
  // The default file is opened by the first block and not again by -file without a name. The
  // fourth block doesn't go back to it once another name has been given.
  for (const char* options : {"", "-file", "-file  my rows.txt ", "", "-file locked"}) {
    reading.try_read(std::string("SELECTED_OUTPUT\n") + options);
  }
  EXPECT_THAT(files.opened, ElementsAre("selected.out", "my rows.txt", "locked"));
  EXPECT_EQ(reading.out.errors(), "Can't open file, locked.\n");
}

TEST(Programs, RatesAreCollectedByName) {
  Reading reading;
  reading.read("RATES;Calcite;-start;10 a;20 b;-end;Quartz fast;10 c");
  EXPECT_EQ(reading.db.rates.search("Calcite")->program.commands, ";10 a;20 b");
  // Clearing new_def by hand shows that reading sets it again. QUARTZ finds Quartz whatever the
  // case and replaces its lines, so the count stays 2.
  reading.db.rates.search("Quartz")->program.new_def = false;
  reading.read("RATES;QUARTZ;10 d");
  EXPECT_EQ(reading.db.rates.size(), 2U);
  const Program& quartz = reading.db.rates.search("Quartz")->program;
  EXPECT_TRUE(quartz.new_def && quartz.commands == ";10 d");
  expect_errors("RATES;", {{"-start;10 a", "No rate name has been defined."}});
}

TEST(Programs, AUserProgramStaysUntilNewLinesReplaceIt) {
  Reading reading;
  // -start drops the lines collected before it, here 10 a. An empty USER_PUNCH later clears the
  // headings but keeps the program.
  reading.read("USER_PRINT;10 a;-start;20 b;-end;USER_PUNCH;-head A B;10 c;-headings C;20 d");
  EXPECT_EQ(reading.user_print.commands, ";20 b");
  EXPECT_THAT(reading.user_punch.headings, ElementsAre("A", "B", "C"));
  reading.read("USER_PUNCH");
  EXPECT_EQ(reading.user_punch.program.commands, ";10 c;20 d");
  EXPECT_TRUE(reading.user_punch.headings.empty());
}

}  // namespace
}  // namespace lumivo::testing
