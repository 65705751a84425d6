/*
 * Feeds short TRANSPORT and ADVECTION blocks to the input reader and checks the column settings,
 * warnings and errors that come of them. The fixture keeps one store for a whole test, so a second
 * read starts from what the first one left. The tests of errors and of the dump file name make a
 * new store for every case instead, so that no case leans on the one before.
 */
#include "reading.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ColumnReader : public ::testing::Test {
 protected:
  // Clears the captured text but not the store, so the warnings checked after a read belong to
  // that read while settings carry over from earlier ones.
  void read(const std::string& text) {
    out.clear();
    store.try_read(text);
  }

  // Collects one field of every row in use through a member pointer. Cell n stands at index n - 1,
  // and the rows past the last cell follow in the same list.
  template <class T>
  std::vector<T> of_rows(T CellData::*field) {
    std::vector<T> values;
    for (int i = 0; i < column.rows_in_use(); ++i) values.push_back(column.cell_data[i].*field);
    return values;
  }

  Reading store;
  Capture& out = store.out;
  Column& column = store.column;
};

TEST_F(ColumnReader, ListsLayOutTheCellsAndTheirStagnantLayers) {
  // The lengths run on to the next line: 2*0.25 and 0.5 make three cells. With one stagnant layer
  // that takes seven rows, namely three cells, one row past the end and three stagnant cells, so
  // the 9 in the punch list matches none.
  read(
      "TRANSPORT\n -lengths 2*0.25\n 0.5\n -disp 0.1\n -stagnant 1\n -punch 2\n -warn false\n 5-6 "
      "9\n");
  EXPECT_EQ(out.errors(), "");
  EXPECT_EQ(out.warnings(),
            "Number of cells is increased to number of 'lengths' 3.\n"
            "Dispersivities were read for 1 cells. Last value is used till cell 3.\n"
            "Cell number for punch is out of range, 9. Request ignored.\n");
  // The cells end at 0.25, 0.5 and 1, which puts their middles at 0.125, 0.375 and 0.75. The row
  // past the end gets 1 + 0.5 / 2 = 1.25, and the stagnant cells repeat the middles of cells 1 to
  // 3.
  EXPECT_THAT(of_rows(&CellData::mid_cell_x),
              ElementsAre(0.125, 0.375, 0.75, 1.25, 0.125, 0.375, 0.75));
  EXPECT_THAT(of_rows(&CellData::punch), ElementsAre(0, 1, 0, 0, 1, 1, 0));
  EXPECT_EQ(column.row(3).disp, 0.1);
  EXPECT_FALSE(column.transport_warnings);
}

TEST_F(ColumnReader, ALaterBlockChangesOnlyWhatItNames) {
  read("TRANSPORT\n -cells 2\n -lengths 0.5\n -print 2\n -shifts 10 -1\n -bc constant closed\n");
  EXPECT_THAT(out.warnings(), HasSubstr("'closed' not possible with advective transport."));
  // A shift count without a direction must leave the backward direction of the first block in
  // force.
  read("TRANSPORT\n -shifts 4\n");
  EXPECT_THAT(out.report(), HasSubstr("Column data retained from former run"));
  EXPECT_THAT(of_rows(&CellData::length), ElementsAre(0.5, 0.5));
  EXPECT_EQ(column.ishift, FlowDirection::back);
  EXPECT_EQ(column.bcon_first, BoundaryCondition::constant);
  EXPECT_EQ(column.bcon_last, BoundaryCondition::flux);

  // New cells are reported, unless a list says otherwise.
  read("TRANSPORT\n -cells 3\n");
  EXPECT_THAT(of_rows(&CellData::length), ElementsAre(1, 1, 1));
  EXPECT_THAT(of_rows(&CellData::punch), ElementsAre(1, 1, 1));
  // The print list of the first block still holds, so the new cell 3 is not selected.
  EXPECT_THAT(of_rows(&CellData::print), ElementsAre(0, 1, 0));
}

TEST_F(ColumnReader, ValuesOutOfRangeAreReplacedWithAWarning) {
  read(
      "TRANSPORT\n -shifts 7\n -time_step 10 0.5\n -tempr 0.5 1e-6\n -output_frequency 0\n"
      " -dump_frequency\n -multi_d true 2e-9 0\n"
      "ADVECTION\n -cells 3\n -punch_frequency -2\n -print 3 4\n");
  EXPECT_EQ(out.errors(), "");
  EXPECT_EQ(column.mcd_substeps, 1);
  EXPECT_EQ(column.tempr, 1);
  EXPECT_EQ(column.heat_diffc, 1e-6);
  EXPECT_EQ(column.print_modulus, 1000);
  // The option came without a value and ends as half of the seven shifts, rounded down.
  EXPECT_EQ(column.dump_modulus, 3);
  EXPECT_EQ(column.row(1).por, 1e-10);
  EXPECT_EQ(store.advection.punch_ad_modulus, 1000);
  EXPECT_THAT(store.advection.advection_print, ElementsAre(0, 0, 1));
  EXPECT_THAT(store.advection.advection_punch, ElementsAre(1, 1, 1));
  EXPECT_EQ(store.msg.count_warnings, 9);
}

TEST_F(ColumnReader, AListGivenEmptySelectsNoCell) {
  read("ADVECTION\n -cells 3\n -print_cells\n -punch_cells\n");
  EXPECT_THAT(store.advection.advection_print, ElementsAre(0, 0, 0));
  EXPECT_THAT(store.advection.advection_punch, ElementsAre(0, 0, 0));
  read("TRANSPORT\n -cells 3\n -print_cells\n");
  EXPECT_THAT(of_rows(&CellData::print), ElementsAre(0, 0, 0));
  // An absent list differs from an empty one: no punch list was given, so the cells stay selected.
  EXPECT_THAT(of_rows(&CellData::punch), ElementsAre(1, 1, 1));
}

TEST_F(ColumnReader, PorositiesAndPutValuesAreGivenBackAfterTheBlocksReset) {
  read(
      "TRANSPORT\n -cells 2\n -stagnant 1\n -multi_d true 1e-9 0.3\n -porosities 2*0.2\n 0.1\n"
      " -put 2.5 3 -1\n -put -7\n");
  EXPECT_EQ(out.errors(), "");
  // The list fills the rows in order: 0.2 twice, 0.1 for the row past the end, then the 0.3 of
  // -multi_d for the two stagnant cells it does not reach.
  EXPECT_THAT(of_rows(&CellData::por), ElementsAre(0.2, 0.2, 0.1, 0.3, 0.3));
  // The first number is the value and the rest are its key, which may be empty as for -put -7.
  EXPECT_EQ(store.save_values.at({3, -1}), 2.5);
  EXPECT_EQ(store.save_values.at({}), -7);

  // A block without them gives every cell that of -multi_d again.
  read("TRANSPORT\n -porosities 6*0.4\n");
  EXPECT_THAT(out.warnings(), HasSubstr("Porosities were read for 6 cells; only 5 are in use."));
  EXPECT_THAT(of_rows(&CellData::por), ElementsAre(0.4, 0.4, 0.4, 0.4, 0.4));
  read("TRANSPORT\n");
  EXPECT_THAT(of_rows(&CellData::por), ElementsAre(0.3, 0.3, 0.3, 0.3, 0.3));
}

TEST(ColumnReaderErrors, AreCountedAndLeaveARowForEveryCell) {
  // Each message is a fragment that the error text must contain. 70000 cells with 2147483647
  // layers come to about 1.5e14 rows, far more than a 32-bit int can count.
  const std::pair<const char*, const char*> cases[] = {
      {"TRANSPORT\n -cells -1", "Number of cells in TRANSPORT keyword is negative"},
      {"TRANSPORT\n -cells 0", "Expected at least one cell"},
      {"TRANSPORT\n -cells 70000\n -stagnant 2147483647", "or greater than"},
      {"TRANSPORT\n -stagnant -1", "Expecting number of stagnant layers."},
      {"TRANSPORT\n -stagnant 1 1e-5", "Expecting porosity in the mobile zone."},
      {"TRANSPORT\n -stagnant 1 1e-5 0.3 0", "Porosities of the mobile and immobile zone"},
      {"TRANSPORT\n -lengths 1 0", "Cell-lengths must be greater than zero."},
      {"TRANSPORT\n -lengths 1 m", "Reading lengths in TRANSPORT keyword."},
      {"TRANSPORT\n -shifts 10 forward", "Expected shift direction, -1, 0, 1."},
      {"TRANSPORT\n -shifts 10 2", "Expected shift direction, -1, 0, 1."},
      {"TRANSPORT\n -direction up", "Expected flow direction to be"},
      {"TRANSPORT\n -bcond 1 4", "'constant' (1), 'closed' (2) , or 'flux' (3)."},
      {"TRANSPORT\n -bcond open", "'constant', 'closed', or 'flux'."},
      {"TRANSPORT\n -multi_d 1e-9", "Expected multicomponent diffusion flag"},
      {"TRANSPORT\n -multi_d true 1e-9 high", "Expected porosity to calculate diffusion"},
      {"TRANSPORT\n -interlayer_d true", "-multi_D must be defined, when -interlayer_D true."},
      {"TRANSPORT\n -dump_restart 3", "Starting shift for transport, 3, is greater than"},
      {"TRANSPORT\n -stagnant 2\n -thermal 2 1e-6", "Only one stagnant layer permitted"},
      {"TRANSPORT\n -stagnant 1\n -thermal 2 1e-6", "Must enter value for mobile/stagnant"},
      {"TRANSPORT\n -stag 1 1 1 1\n -diffc 0\n -tempr 2 1", "Must enter diffusion coefficient"},
      {"TRANSPORT\n -print 1\n -cells 1\n 2", "Unknown input in TRANSPORT keyword."},
      {"TRANSPORT\n -porosities 0.2 wet", "Reading porosities in TRANSPORT keyword."},
      {"TRANSPORT\n -put", "Expected a value and its integer subscripts for -put."},
      {"TRANSPORT\n -put 1 2.5", "Expected a value and its integer subscripts for -put."},
      {"ADVECTION\n -cells -3", "Number of cells in ADVECTION keyword is negative"},
      {"TRANSPORT\n -time_step -250", "Expecting a time of 0 or more for -time_step."},
      {"ADVECTION\n -timest -1e-3", "Expecting a time of 0 or more for -timest."},
      {"TRANSPORT\n -time_step 2 days", "Unknown unit of time for -time_step, days;"},
      {"ADVECTION\n -time_step 1 h", "Unknown unit of time for -time_step, h;"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    Reading store;
    store.try_read(text);
    EXPECT_GT(store.msg.input_error, 0);
    EXPECT_THAT(store.out.errors(), HasSubstr(message));
    // Rows must cover rows_in_use even after an error, since a loop such as the one in of_rows
    // indexes up to that count without a check.
    EXPECT_GE(std::ssize(store.column.cell_data), store.column.rows_in_use());
  }
}

TEST(ColumnReaderDump, OpensItsFileOnlyWithReportFiles) {
  struct Opened : Capture {
    using Capture::Capture;
    // Notes the name instead of creating a file, and answers true so that the caller goes on as if
    // one were open.
    bool open(OutputKind /*kind*/, std::string_view file_name) override {
      name = file_name;
      return true;
    }
    std::string name;
  };
  for (const bool fileprint : {true, false}) {
    Store store(fileprint);
    Opened out(store.msg);
    StreamLineSource source(characters_of("TRANSPORT\n -dump  sand column.dmp \n"));
    read_input(store, source, InputText::problem);
    // The name keeps its inner space but loses the blanks around it. Without report files it must
    // stay empty, which shows that nothing was opened.
    EXPECT_EQ(out.name, fileprint ? "sand column.dmp" : "");
  }
}

}  // namespace
}  // namespace lumivo::testing
