/*
 * Runs short Basic programs on a BasicBench and compares what they punch, or their error text,
 * with what is expected. Most cases stand in tables of a program and its result, where texts are
 * in angle brackets and numbers are bare. A semicolon ends a program line, even inside quotes.
 * Other tests keep a bench for several runs, to check what one run leaves for the next, the memory
 * that programs share, and the values they see or change in the simulation around them.
 */
#include "basic/basic_bench.h"

namespace lumivo::testing {
namespace {

// ^ groups from the right, so 2^3^2 is 2^9 = 512, and a minus sign binds tighter, so -2^2 is 4.
// MOD takes the sign of its left side, and 0.3 MOD 0.1 must not come out as nearly 0.1 through
// rounding. AND and OR cut off decimals (3 AND 6 is 2), while NOT rounds: NOT 0.5 is NOT 1, or -2.
TEST(BasicLanguage, Arithmetic) {
  // The root of -8 is not a number: = and <> both answer 0 for it, but IF takes it as true. 1.5.5
  // is read as 1.5 and .5, and SQR squares only the 3 next to it.
  expect_results({
      {"10 PUNCH 2^3, 10^15, 2^3^2, 2 * -2^2, 0^0, 0^-1", "8 1000000000000000 512 8 0 0"},
      {"10 PUNCH 6 MOD 3, -6 MOD 3, -7 MOD 3, 0 MOD 0, 0.3 MOD 0.1 < 1e-13", "0 0 -1 0 1"},
      {"10 PUNCH 3.7 AND 6, -2.9 OR 0, NOT 0.4, NOT 0.5, 3 > 2 > 1", "2 -2 -1 -2 0"},
      {"10 x = (-8)^(1/3): PUNCH x = x, x <> x: IF x THEN PUNCH 5", "0 0 5"},
      {"10 PUNCH 1.5.5, 1e3, 1e-999, 1e999 > 1e308, [1 + 2) * 2", "1.5 0.5 1000 0 1 6"},
      {"10 PUNCH SQR 3 + 1, PEEK(4096): POKE 4096, 1: GOTOXY 1,", "10 0"},
  });
}

// MID$ takes a start of 0 as 1 and a negative length as the rest of the text. LTRIM and TRIM leave
// a text of blanks alone as it is, RTRIM empties it. CHR$ counts modulo 256, so 321 is 65, an A,
// and ASC is signed: 200 - 256 = -56. VAL evaluates an expression with the program's variables and
// ignores what follows it.
TEST(BasicLanguage, Texts) {
  expect_results({
      {"10 a$ = 'abcdef': PUNCH MID$(a$, 0, 2), MID$(a$, 7), MID$(a$, 3, -1), MID$(a$, 5, 9)",
       "<ab> <> <cdef> <ef>"},
      {"10 PUNCH LTRIM(' a '), RTRIM(' a '), TRIM('  '), LTRIM('  '), RTRIM('  ')",
       "<a > < a> <  > <  > <>"},
      {"10 PUNCH PAD('ab', 3), PAD('ab', -1), INSTR('ab', ''), INSTR('ab', 'x')", "<ab > <ab> 1 0"},
      {"10 PUNCH CHR$(321), CHR$(256), ASC(''), ASC(CHR$(200))", "<A> <> 0 -56"},
      {"10 PUNCH STR$(3), STR$(0.5)", "<           3> <  5.0000e-01>"},
      {"10 x = 4: PUNCH VAL('X*2 junk'), VAL(''), VAL(\"'it'\"), 'a\tb'", "8 0 <it> <a b>"},
  });
}

// The two long names differ only in case and in their 22nd character, which do not count.
// Subscripts and the keys of PUT are rounded: a(10.4) is a(10), and 1.6 is found as 2.
TEST(BasicLanguage, Variables) {
  expect_results({
      {"10 abcdefghijklmnopqrst_1 = 3: LET printx = 4: PUNCH ABCDEFGHIJKLMNOPQRST_2, printx",
       "3 4"},
      {"10 a(2) = 5: a(a(2)) = 7: a(10.4) = a(5) + a(2): PUNCH a(10)", "12"},
      {"10 b(INSTR('ab', 'b'), 10) = 1: PUNCH b(2, 10), b(3, 0)", "1 0"},
      {"10 DIM c(0), t$(1, 2): t$(1, 0) = 'x': PUNCH c(0), t$(0, 2), t$(1, 0)", "0 <> <x>"},
      {"10 PUT(5): PUT(2, 1.6): PUT(7, 1, GET(2), 3): PUNCH GET(), GET(1, GET(2), 3)", "5 7"},
  });
}

// Lines are sorted by number, a later one replaces an earlier one, and a number alone deletes. A
// skipped loop looks for its own end past the inner ones. NEXT i also closes the j loop inside it,
// and RETURN drops a loop begun in the subroutine.
TEST(BasicLanguage, ControlFlow) {
  expect_results({
      {"30 PUNCH 3;10PUNCH 1;20 PUNCH 0;20 PUNCH 2;40 PUNCH 4;40", "1 2 3"},
      {"10 FOR i = 5 TO 1;20 FOR j = 1 TO 2: PUNCH 0: NEXT j;30 NEXT i: PUNCH i", "5"},
      {"10 FOR i = 1 TO 2: FOR j = 1 TO 9: NEXT i: PUNCH i, j", "3 1"},
      {"10 FOR a(1) = 1 TO 3: x = a(2): NEXT: PUNCH a(1), a(2)", "4 0"},
      {"10 FOR i = 0 TO 3;20 IF i AND 1 THEN IF i AND 2 THEN PUNCH 3 ELSE PUNCH 1 ELSE 40;"
       "30 GOTO 50;40 PUNCH 0;50 NEXT",
       "0 1 0 3"},
      {"10 WHILE 0: WHILE 1: WEND: PUNCH 0: WEND: WHILE: n = n + 1: WEND n = 3: PUNCH n", "3"},
      {"10 FOR i = 1 TO 2: GOSUB 10 + 10 * i: NEXT: END;20 PUNCH 2: RETURN;30 PUNCH 3: RETURN",
       "2 3"},
      {"10 FOR i = 0 TO 3: ON i GOSUB 20, 30: PUNCH i: NEXT: END;20 PUNCH 'a': RETURN;"
       "30 FOR k = 1 TO 2: PUNCH 'b': RETURN",
       "0 <a> 1 <b> 2 3"},
      {"10 DATA: DATA 1 + 1, 'x';20 READ a(1), b$, c: RESTORE: READ d: PUNCH a(1), b$, c, d;"
       "30 DATA a(1) * 2",
       "2 <x> 4 2"},
      {"10 BYE: PUNCH 1: REM it's (open;20 PUNCH 2;QUIT;30 PUNCH 3", "1 2"},
  });
}

TEST(BasicLanguage, EveryRunStartsAfresh) {
  BasicBench bench;
  ASSERT_TRUE(bench.try_run(
      "10 DIM a(1): READ d: x = x + d: t$ = t$ + 'a': a(1) = a(1) + 1: PUT(GET(1) + 1, 1);"
      "20 PUNCH x, t$, a(1), GET(1): SAVE 1, 2;30 DATA 5, 6"));
  // Variables, arrays and the place in the DATA start anew, and DIM meets no old array. What was
  // PUT stays, so GET(1) has gone from 1 to 2.
  ASSERT_TRUE(bench.run_again());
  EXPECT_EQ(bench.punched, "5 <a> 1 2");
  EXPECT_EQ(bench.rate.rate_moles, 2);
}

TEST(BasicLanguage, PrintFormats) {
  BasicBench bench;
  ASSERT_TRUE(bench.try_run("10 PRINT 'a', 1: ? 0.5,: PRINT"));
  // The comma after 0.5 keeps the line open until the bare PRINT ends it.
  EXPECT_EQ(bench.out.report(), "a            1 \n  5.0000e-01 \n");
  bench.punch.high_precision = true;
  ASSERT_TRUE(bench.try_run("10 PRINT 1, 0.5"));
  EXPECT_EQ(bench.out.report(), "                  1   5.000000000000e-01 \n");
}

TEST(BasicLanguage, WarningsLetTheProgramGoOn) {
  BasicBench bench;
  EXPECT_EQ(bench.result_of("10 PUNCH 5/0, LEN(MID$(PAD('', 300), 1))"), "0 255");
  EXPECT_EQ(bench.out.warnings(),
            "Zero divide in BASIC line\n 10  PUNCH 5/0, LEN(MID$(PAD('', 300), 1)).\n"
            "Value set to zero.\nString too long in factor\n\n");
}

TEST(BasicErrors, EachNamesItselfAndItsLine) {
  const std::string no_number = "Type mismatch error: found characters, not a number";
  const std::string no_text = "Type mismatch error: chemical name is not enclosed in \"  \"";
  const std::string no_integer = "Number is out of range for an integer";
  const std::string too_deep = "Expression is nested too deeply";
  const std::string too_big = "Arrays and strings take too much memory";
  const BasicCase cases[] = {
      {"x = 'a'", no_number},
      {"x$ = 1", no_text},
      {"x = ACT(1)", no_text},
      {"x = 'a' < 1", "Type mismatch error"},
      {"x = 'a' ^ 1", "Type mismatch error: not a number before ^"},
      {"x = 1 ^ 'a'", "Type mismatch error: not a number after ^"},
      {"x = 1 MOD 'a'", "Type mismatch error: found char, but need a number for * or /"},
      {"x = 1 + 'a'", "Type mismatch error: found char, but need a number for + or - "},
      {"x = 'a' - 'a'", "Type mismatch error: found char, but need a number for - "},
      {"x =", "Syntax_error : missing variable or command"},
      {"x = PUNCH", "Syntax_error : missing \" or ("},
      {"x = INSTR('a' + 'b', 'c')", "Syntax_error : missing ,"},
      {"PUT 1", "Syntax_error : missing ( or ["},
      {"ON 1 THEN", "Syntax_error : missing goto"},
      {"ON 2 GOTO a, 10", "Syntax_error : missing unknown command"},
      {"x = 1: DATA ): y = a(1", "Syntax_error : parenthesis missing"},
      {"FOR a$ = 1 TO 2", "Syntax_error : error in FOR command"},
      {"DIM 3", "Syntax_error : error in DIM command"},
      {"SAVE 'a'", "Syntax_error : in SAVE command"},
      {"DEL", "Syntax_error : no variable name after del"},
      {"x = SYS('aq', n, a$, b, c)", "Syntax_error : can't find type of species"},
      {"x = a(10.5)", "Bad subscript"},
      {"a(1) = 1: x = a", "Bad subscript"},
      {"x = a(1, 1, 1, 1, 1)", "Bad subscript"},
      {"DIM a(2147483647)", "Bad subscript"},
      {"x = a(SQRT(-1))", "Bad subscript"},
      {"a(9) = SYS('aq', n, a$, b$, a)", "Bad subscript"},
      {"DATA SYS('aq', n, a$, b$, a): READ a(9)", "Bad subscript"},
      {"a(1) = 1: DIM a(5)", "Array already dimensioned before"},
      {"GOTO 15", "Undefined line 15"},
      {"GOTO 10 20", "Extra information on line"},
      {"TC = 1", "Illegal command"},
      {"FOR i = 1 TO 0", "FOR without NEXT"},
      {"IF i THEN NEXT ELSE FOR i = 1 TO 2: GOSUB 10", "NEXT without FOR"},
      {"WHILE 0", "WHILE without WEND"},
      {"WEND", "WEND without WHILE"},
      {"ON 2 GOSUB 10: RETURN", "RETURN without GOSUB"},
      {"DATA 1: READ a, b", "Out of Data"},
      {"x = PARM(1)", "Parameter subscript out of range."},
      {"x = 1e10 AND 1", no_integer},
      {"GOTO SQRT(-1)", no_integer},
      {"x = " + std::string(1000, '(') + "1" + std::string(1000, ')'), too_deep},
      {"x = " + std::string(1000, '-') + "1", too_deep},
      {"a$ = 'VAL(a$)': x = VAL(a$)", too_deep},
      {"a$ = 'SUM_SPECIES(MID$(VAL(a$), 1))': x = VAL(a$)", too_deep},
      {"GOSUB 10", "Too many open loops and subroutines"},
      {"a$ = a$ + a$ + 'x': GOTO 10", "String is too long"},
      {"a$ = PAD('', 2e9)", "String is too long"},
      {"DIM a(65535, 65535, 65535, 65535)", too_big},
      {"DIM a$(9999): FOR i = 0 TO 9999: a$(i) = PAD('', 60000): NEXT", too_big},
      {"RENUM 10, 0", "Bad line numbers for RENUM"},
  };
  for (const BasicCase& c : cases) {
    // A new bench for each case keeps the arrays and open loops of one from reaching the next.
    EXPECT_EQ(BasicBench().result_of("10 " + c.text),
              c.expected + "\n in BASIC line\n 10  " + c.text + "\n");
  }
}

TEST(BasicErrors, ArraysOfAllProgramsShareOneAllowance) {
  // Each program keeps its arrays until it runs again: three of 48 MB are more than a run may hold.
  BasicBench bench;
  const std::string big = "10 DIM a(6000000): PUNCH 1";
  std::array<Program, 3> programs;
  for (Program& program : programs) program.append_line(big);
  // Two programs hold 2 * 48 = 96 MB of the 128 allowed, and the third would make it 144.
  EXPECT_TRUE(bench.basic.run(programs[0]));
  EXPECT_TRUE(bench.basic.run(programs[1]));
  EXPECT_FALSE(bench.basic.run(programs[2]));
  EXPECT_THAT(bench.out.errors(), ::testing::HasSubstr("Arrays and strings take too much memory"));
  // A program that runs again gives its arrays back first, and so does one that is redefined.
  bench.out.clear();
  EXPECT_TRUE(bench.basic.run(programs[1]));
  programs[0].redefine();
  programs[0].append_line("10 PUNCH 2");
  EXPECT_TRUE(bench.basic.run(programs[0]));
  EXPECT_TRUE(bench.basic.run(programs[2]));
  EXPECT_EQ(bench.out.errors(), "");
}

TEST(BasicErrors, WhatProgramsPutAsideAndAskOfSurfacesSharesTheArraysAllowance) {
  // 120 MB of array leave 8 MB of the 128: less than 200,000 keys or requests take, at 40 bytes
  // each or more.
  const std::string big = "DIM a(15000000): ";
  const std::string put = "FOR i = 1 TO 200000: PUT(i, i): NEXT: PUNCH GET(200000)";
  const std::string change = "FOR i = 1 TO 200000: CHANGE_SURF('Hfo', 0.5, 'Sfo', 0, 1): NEXT";
  const std::string too_big = "Arrays and strings take too much memory";
  EXPECT_EQ(BasicBench().result_of("10 " + put), "200000");
  EXPECT_THAT(BasicBench().result_of("10 " + big + put), ::testing::HasSubstr(too_big));
  EXPECT_TRUE(BasicBench().try_run("10 " + change));
  EXPECT_THAT(BasicBench().result_of("10 " + big + change), ::testing::HasSubstr(too_big));

  // What was PUT stays for the run, after its program is gone; so do the names of the requests.
  for (const std::string& first :
       {put, std::string("FOR i = 1 TO 200000: CHANGE_SURF(STR$(i), 0.5, 'Sfo', 0, -99): NEXT")}) {
    BasicBench bench;
    EXPECT_TRUE(bench.try_run("10 " + first)) << bench.out.errors();
    // This drops the requests but not the memory of their names, of which STR$(i) made 200,000
    // different ones.
    bench.column.change_surf.clear();
    EXPECT_THAT(bench.result_of("10 " + big + "PUNCH 1"), ::testing::HasSubstr(too_big)) << first;
  }
}

TEST(BasicErrors, SomeEndTheStageAtOnce) {
  const BasicCase cases[] = {
      {"10 PRINT 'a;b'", " missing \" or ' in BASIC line\n 10  PRINT 'a\n"},
      {"10 x = (1", " missing ) or ] in BASIC line\n 10  x = (1\n"},
      {"10 x = 1]", " missing ( or [ in BASIC line\n 10  x = 1]\n"},
      {"10 INPUT x", "Basic command INPUT is not a legal command in QUOVEX.\n"},
  };
  BasicBench bench;
  for (const BasicCase& c : cases) {
    EXPECT_THROW(bench.try_run(c.text), FatalError);
    EXPECT_EQ(bench.out.errors(), c.expected);
    // The exception must leave the same bench fit for the next program.
    EXPECT_EQ(bench.result_of("10 PUNCH 1"), "1");
  }
}

TEST(BasicErrors, ResultCodes) {
  BasicBench bench;
  // The failed line does not stop the one after it, but the result for the whole input is still an
  // error.
  EXPECT_EQ(bench.basic.basic_main("x = 'a';PUNCH 1"), BasicResult::error);
  EXPECT_EQ(bench.out.errors(), "Type mismatch error: found characters, not a number\n");
  EXPECT_EQ(bench.punched, "1");
  EXPECT_EQ(bench.basic.basic_main("10 STOP;RUN"), BasicResult::stopped);
  EXPECT_EQ(bench.basic.basic_main("MERGE 'no such file'"), BasicResult::file_error);
  EXPECT_EQ(bench.out.warnings(), "Break\nI/O Error 10\n");
  EXPECT_EQ(bench.basic.basic_main("99999999999 END"), BasicResult::error);
  EXPECT_EQ(bench.basic.basic_main(""), BasicResult::ok);
}

TEST(BasicErrors, AnEndlessProgramCanBeInterrupted) {
  BasicBench bench;
  bench.hooks.poll_interrupt = [] { throw Interrupted(); };
  // Each program repeats in another way, and each way has to call the hook, or the test would
  // never end.
  for (const char* text : {"10 GOTO 10", "10 WHILE: WEND", "10 RUN"}) {
    EXPECT_THROW(bench.try_run(text), Interrupted) << text;
  }
  EXPECT_EQ(bench.result_of("10 PUNCH 1"), "1");
}

TEST(BasicContext, DependsOnTheStage) {
  BasicBench bench;
  bench.progress = {.reaction_step = 2,
                    .advection_step = 3,
                    .transport_step = 4,
                    .cell = 1,
                    .cell_no = 6,
                    .step_x = 0.5,
                    .initial_total_time = 1000,
                    .rate_sim_time = 70,
                    .rate_sim_time_end = 80};
  bench.use.solution.n_user = 9;
  bench.column.timest = 10;
  bench.column.cell_data[0].mid_cell_x = 0.25;
  // Only the stage changes from call to call. The numbers set above all differ, so a result shows
  // which field it came from.
  const auto seen_in = [&](State state) {
    bench.progress.state = state;
    return bench.result_of(
        "10 PUNCH SIM_TIME, TOTAL_TIME, RXN, DIST, STEP_NO, CELL_NO, DESCRIPTION");
  };
  EXPECT_EQ(seen_in(State::reaction), "0 0 0.5 0 2 9 <Unknown>");
  EXPECT_EQ(seen_in(State::advection), "3 1000 0 9 3 6 <Cell 6>");
  // Four steps of 10 make 40, and TOTAL_TIME adds the 1000 from before. DIST is that of cell 1, at
  // index 0.
  EXPECT_EQ(seen_in(State::transport), "40 1040 0 0.25 4 6 <Cell 6>");
  EXPECT_EQ(seen_in(State::host_cell), "70 80 0 0 0 6 <Cell 6>");
  // With kinetics in use the time is the 70 of the rates, not steps times their length. Cell 0 has
  // no entry in cell_data, so DIST is 0.
  bench.use.kinetics.in = true;
  bench.progress.cell = 0;
  EXPECT_EQ(seen_in(State::transport), "70 1070 0 0 4 6 <Cell 6>");
}

TEST(BasicContext, ChangesToTheColumn) {
  BasicBench bench;
  bench.column.count_cells = 2;
  bench.column.stag_data.count_stag = 1;
  bench.column.cell_data.resize(6);
  // Cells 1 and 2 are the column, 4 and 5 its stagnant layer. For 0, 3 and 6, which are neither,
  // the change is passed over and GET_POR answers 0.
  EXPECT_EQ(bench.result_of("10 FOR i = 0 TO 6: CHANGE_POR(0.5, i): PUNCH GET_POR(i): NEXT"),
            "0 0.5 0.5 0 0.5 0.5 0");

  // The third request has a number for a name and ends the program, but the two before it are
  // kept.
  EXPECT_FALSE(
      bench.try_run("10 CHANGE_SURF('Sa', 0.5, 'Sb', 1e-9, 2);"
                    "20 CHANGE_SURF('Sa', 0.5, 'Sb', 1e-9, 3);"
                    "30 CHANGE_SURF('Sa', 0.5, 7, 1e-9, 1)"));
  ASSERT_EQ(bench.column.change_surf.size(), 2U);
  const ChangeSurfRequest& request = bench.column.change_surf[0];
  EXPECT_EQ(sformat("%s %g %s %g %d", request.comp_name, request.fraction, request.new_comp_name,
                    request.new_dw, request.cell_no),
            "Sa 0.5 Sb 1e-09 2");
  // Cell 3 is not one that can change, so its request is marked as done from the start.
  EXPECT_EQ(bench.column.change_surf[1].cell_no, ChangeSurfRequest::DONE);
}

}  // namespace
}  // namespace lumivo::testing
