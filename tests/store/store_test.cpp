/*
 * Tests the containers behind a run: reactions, the named records of the database, and the
 * numbered entities such as solutions and surfaces. Much of it concerns identity, since other
 * records hold plain pointers: a record must keep its address through redefinition, sorting and
 * the removal of others. The fixture shares one store among its helpers and captures its messages,
 * and two tests replay random operations against a simple standard container that serves as the
 * reference.
 */
#include "store/store.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

#include "support/capture.h"

namespace lumivo {
namespace {

class Stores : public ::testing::Test {
 protected:
  // The token takes its name from the stored species rather than from the argument, so it does not
  // depend on how long the caller's text lives.
  RxnToken term(std::string_view name, double coef) {
    Species& species = store.db.s_store(name, 0, false);
    return {&species, coef, species.name};
  }

  static std::string written(const Rxn& rxn) {
    std::string text = sformat("%g:", rxn.logk[LOGK_LOG_K]);
    for (const RxnToken& token : rxn.token) text += sformat(" %g %s", token.coef, token.name);
    return text;
  }

  Store store;
  // Refers into `store`, so it has to be declared after it.
  Entities& entities = store.entities;
  testing::Capture out{store.msg};
};

TEST_F(Stores, AReactionIsRewrittenBySubstitutionAndSolvedForATerm) {
  // Adding the acid twice cancels bicarbonate, 2 - 2 = 0, and gives a log K of 1 + 2 * 10 = 21.
  // The first term keeps its place while the rest are put in order.
  const Rxn complex{{1}, {}, {term("CaHCO3", -1), term("HCO3", 2), term("Ca", 1)}};
  const Rxn acid{{10}, {}, {term("HCO3", -1), term("H", 1), term("CO3", 1)}};
  Rxn rxn;
  rxn.add(complex, 1, false);
  rxn.add(acid, 2, true);
  EXPECT_EQ(written(rxn), "21: -1 CaHCO3 2 CO3 1 Ca 2 H");

  // Mg does not occur in the reaction, so the swap fails and counts an input error, but leaves the
  // reaction as it was for the next swap.
  EXPECT_FALSE(rxn.swap(store.msg, "Mg"));
  EXPECT_EQ(store.msg.input_error, 1);
  EXPECT_TRUE(rxn.swap(store.msg, "H"));
  // Solving for H, whose coefficient is 2, divides everything by -2: 21 becomes -10.5 and CaHCO3
  // goes from -1 to 0.5.
  EXPECT_EQ(written(rxn), "-10.5: -1 H -1 CO3 -0.5 Ca 0.5 CaHCO3");
}

TEST_F(Stores, ARedefinitionKeepsTheAddressOfItsRecord) {
  Database& db = store.db;
  Phase& phase = db.phase_store("Calcite");
  // Cleared so that the redefinition can be seen to set it again. The record also takes over the
  // latest spelling of its name.
  phase.check = false;
  EXPECT_EQ(&db.phase_store("CALCITE"), &phase);
  EXPECT_TRUE(phase.check);
  EXPECT_EQ(db.phase_bsearch("calcite")->name.view(), "CALCITE");

  // A deleted master is no longer found, but adding the element again brings back the same
  // address, so pointers to it from elsewhere are valid again. S(-2) leads to the primary master
  // S.
  const Master& master = db.master_add({.element = &db.element_store("S")});
  EXPECT_TRUE(db.master_delete("S"));
  EXPECT_EQ(db.master_bsearch_primary("S(-2)"), nullptr);
  EXPECT_EQ(out.errors(), "Could not find primary master species for S(-2).\n");
  EXPECT_EQ(&db.master_add({.element = &db.element_store("S")}), &master);
  EXPECT_EQ(db.master_bsearch_primary("S(-2)"), &master);
}

// Against a list that closes the gap of a deletion and appends a definition, sorted stably:
// masters whose names differ only in case keep the order of their last definitions.
TEST_F(Stores, MastersAreFoundAndSortedAsInAListThatClosesItsGaps) {
  Database& db = store.db;
  const std::vector<std::string> names = {"Qa", "QA", "Qb", "QB", "Qc", "Qa(2)", "QA(2)", "Q"};
  std::vector<std::string> list;
  // Compares exact spelling, so Qa and QA are separate entries here although they sort as equals.
  const auto listed = [&](const std::string& name) { return std::ranges::find(list, name); };
  const auto in_store = [&] {
    std::vector<std::string> order;
    for (const Master* master : db.master) order.push_back(master->element->name.str());
    return order;
  };
  // A fixed seed makes a failure repeatable. One step in five sorts, one deletes, and the
  // remaining three define.
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) {
    const std::string& name = names[random() % names.size()];
    switch (random() % 5) {
      case 0:
        // The sort must be stable, because `less_nocase` cannot tell Qa from QA and their order
        // then rests on the order of definition.
        std::ranges::stable_sort(list, less_nocase);
        db.master_sort();
        ASSERT_EQ(in_store(), list);
        break;
      case 1:
        // The result is compared before the list is changed, while the list still shows whether
        // the master existed.
        EXPECT_EQ(db.master_delete(name), listed(name) != list.end());
        if (listed(name) != list.end()) list.erase(listed(name));
        break;
      default: {
        // Defining a name again moves it to the end, which is why its old entry goes first.
        if (listed(name) != list.end()) list.erase(listed(name));
        list.push_back(name);
        const Master& added = db.master_add({.element = &db.element_store(name)});
        EXPECT_EQ(&added, db.master_search(name));
      }
    }
    // All names are looked up after each step, so a stale index shows at the step that caused it.
    for (const std::string& each : names) {
      const Master* found = db.master_search(each);
      ASSERT_EQ(found != nullptr, listed(each) != list.end()) << each;
      if (found) {
        EXPECT_EQ(found->element->name, each);
      }
    }
    ASSERT_EQ(db.master.size(), list.size());
  }
}

TEST_F(Stores, ACopyIsRenumberedDescribedAndNeverEquilibratedAgain) {
  store.progress.simulation = 3;
  Surface& surface = entities.surface.init(5, 7, {});
  surface.equilibrate = true;
  // Gives the original a filled `g`, so that the empty one in the copy means something.
  surface.charge.emplace_back().g.emplace_back();
  entities.surface.duplicate_range(5, 7);
  entities.surface.duplicate(5, -2);

  std::vector<int> numbers;
  for (const Surface& stored : entities.surface) numbers.push_back(stored.n_user_end);
  // The last numbers are listed in the order of the first ones: -2, 5, 6, 7. The original still
  // spans 5 to 7, while each copy ends at its own number.
  EXPECT_EQ(numbers, (std::vector{-2, 7, 6, 7}));
  const Surface& copy = *entities.surface.bsearch(6);
  EXPECT_EQ(copy.description.str(), "Surface defined in simulation 3.");
  EXPECT_FALSE(copy.equilibrate);
  EXPECT_TRUE(copy.charge.at(0).g.empty());
  // Storing the copies, one of them ahead of it in order, has not moved the original.
  EXPECT_EQ(entities.surface.bsearch(5), &surface);
}

TEST_F(Stores, RecordsAreCopiedAndRemovedByPosition) {
  EntityStore<GasPhase>& gases = entities.gas_phase;
  gases.init(8, 8, {}).volume = 2;
  gases.init(3, 3, {}).volume = 5;
  // Positions follow the user numbers rather than the order of definition, so position 1 is gas
  // phase 8, with its volume of 2.
  const GasPhase& copy = gases.copy_to_last(1, 9);
  EXPECT_TRUE(copy.n_user == 9 && copy.volume == 2 && !copy.new_def);
  EXPECT_TRUE(gases.ptr_to_user(gases.bsearch(3), 3)->new_def) << "it is not a copy of itself";
  EXPECT_EQ(gases.replicate(copy, 4).n_user_end, 4);
  // The store now holds 3, 4, 8 and 9. Removing position 3 and then 0 takes out 9 and 3; the other
  // way round, position 3 would no longer exist.
  gases.remove_at(3);
  gases.remove_at(0);
  EXPECT_TRUE(gases.size() == 2 && !gases.bsearch(3));

  // A null gas phase is reported and gives null, whereas a null solution throws.
  EXPECT_EQ(gases.ptr_to_user(nullptr, 1), nullptr);
  EXPECT_EQ(out.errors(), "Gas_Phase pointer is NULL.\n");
  EXPECT_THROW(entities.solution.ptr_to_user(nullptr, 1), FatalError);

  Database& db = store.db;
  for (const char* name : {"Quartz", "albite", "Barite"}) db.phase_store(name);
  db.phases.sort();
  // Sorted without regard to case, position 1 is Barite. Stored again, it goes to the end, at
  // position 2 behind albite and Quartz, until the next sort.
  db.phases.remove(1);
  EXPECT_EQ(db.phase_bsearch("Barite"), nullptr);
  const Phase& again = db.phase_store("barite");
  EXPECT_TRUE(db.phase_bsearch("BARITE") == &again && db.phases[2] == &again);
}

TEST_F(Stores, TracesShowEveryTerm) {
  // The first term has a name but no species, so its trace must lack the species line.
  const Rxn rxn{
      {2.5}, {1}, {{.coef = -1, .name = store.names.string_hsave("Ice")}, term("H2O", 1)}};
  store.msg.fileprint = true;
  rxn_print(store.msg, rxn);
  trxn_print(store.msg, rxn);
  elt_list_print(store.msg, {{&store.db.element_store("O"), 3}});
  for (const char* part :
       {"log k data:\n\t2.500000\n", "\tcoef -1.000000 \tname token: Ice\n",
        "\tspecies token: H2O \tname token: H2O\ndz data\n\t0 1.000000e+00\n",
        "stoichiometry\n\t\tIce                 \t     -1.00\n", "Elt_list\n\tO\t3.000000e+00\n"}) {
    EXPECT_THAT(out.report(), ::testing::HasSubstr(part));
  }
}

TEST_F(Stores, MergedElementsAreSummedInTheOrderInWhichTheyCome) {
  Element* h = &store.db.element_store("H");
  Element* o = &store.db.element_store("O");
  // 1e16 + 1 rounds back to 1e16, so the sum shows whether the ones came one by one.
  EltList sum{{o, 2}, {h, 1e16}};
  // Doubled, each half of H adds 1 to 1e16 and is lost in rounding. Summing the halves first would
  // add 2, which a double can hold at that size. O becomes 2 + 2 * 1 = 4.
  add_elt_list_merged(sum, {{h, 0.5}, {o, 1}, {h, 0.5}}, 2);
  elt_list_combine(sum);
  ASSERT_EQ(sum.size(), 2U);
  EXPECT_EQ(sum[0].element, h);
  EXPECT_EQ(sum[0].coef, 1e16);
  EXPECT_EQ(sum[1].coef, 4);

  EltList fresh;
  add_elt_list_merged(fresh, {{o, 1}, {h, 0}, {o, 1e16}, {o, 1}}, 1);
  ASSERT_EQ(fresh.size(), 2U);  // a sum of zero stays
  // 1 + 1e16 and then + 1 both round to 1e16, whereas adding the two ones first would give 1e16 +
  // 2.
  EXPECT_EQ(fresh[0].coef, 1e16);
  EXPECT_EQ(fresh[1].coef, 0);
}

TEST_F(Stores, OnlyAMissingSolutionEndsTheStage) {
  // Copying a number onto itself succeeds without a message even if nothing is stored there, so
  // Exchange 4 is reported just once, by the next call.
  EXPECT_TRUE(entities.exchange.duplicate(4, 4));
  EXPECT_FALSE(entities.exchange.duplicate(4, 5));
  EXPECT_THROW(entities.solution.duplicate(4, 5), FatalError);
  EXPECT_EQ(out.errors(), "Exchange 4 not found.\nSolution 4 not found.\nSolution 4 not found.\n");
}

TEST_F(Stores, AWholeSystemIsDuplicatedOrForgottenButForItsMix) {
  entities.kinetics.init(1, 1, {});
  entities.mix.init(1, 1, {});
  // The missing solution is reported but does not stop the copying: kinetics 1 still gains its
  // copy. The mix is neither copied here nor removed by `reinitialize`.
  entities.system_duplicate(1, 2);
  EXPECT_EQ(out.errors(), "Solution 1 not found.\n");
  EXPECT_EQ(entities.kinetics.size(), 2U);
  entities.reinitialize();
  EXPECT_TRUE(entities.kinetics.empty());
  EXPECT_EQ(entities.mix.size(), 1U);
}

TEST(RecordStore, RemovesARecordAndFindsTheRestAfterManySplits) {
  Names names;
  RecordStore<Element, NameCase::exact> store(names);
  std::map<std::string, const Element*> expected;
  for (int i = 0; i < 20000; ++i) {
    // Since 7919 and 100003 have no common factor, the 20000 names are all different and arrive in
    // scattered order.
    const std::string name = "E" + std::to_string(i * 7919 % 100003);
    expected[name] = &store.store(name, false);
  }
  std::mt19937 random(7);
  for (int removal = 0; removal < 2000; ++removal) {
    const std::size_t position = random() % store.size();
    // The name has to be read before the removal, as the position then no longer leads to this
    // record.
    expected.erase(std::string(store[position]->name.view()));
    store.remove(position);
  }
  EXPECT_EQ(store.size(), expected.size());
  // The 18000 remaining names must lead to the very addresses they had when stored.
  for (const auto& [name, record] : expected) ASSERT_EQ(store.search(name), record) << name;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "E" + std::to_string(i * 7919 % 100003);
    if (!expected.contains(name)) {
      ASSERT_EQ(store.search(name), nullptr) << name;
    }
  }
}

}  // namespace
}  // namespace lumivo
