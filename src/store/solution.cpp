/*
 * Maintains a solution's list of redox couples, with the default one at index 0, and supplies the
 * orders for sorting concentrations and isotopes.
 */
#include "store/solution.h"

#include <algorithm>

#include "store/database.h"
#include "util/numbers.h"

namespace lumivo {

void pe_data_reset(Database& db, std::vector<PeData>& couples) {
  // Leaves exactly one entry whether the list was empty or longer, so indices above 0 taken
  // earlier no longer hold.
  couples.resize(1);
  couples.front().name = db.pe_string;
  Rxn& rxn = couples.front().rxn;
  if (db.s_eminus && !db.s_eminus->rxn.empty()) {
    rxn = db.s_eminus->rxn;
    return;
  }
  db.s_eminus = &db.s_store("e-", -1, false);
  rxn.clear();
  rxn.token.assign(2, {db.s_eminus, -1, db.s_eminus->name});
}

int pe_data_store(std::vector<PeData>& couples, Name name) {
  const auto found = std::ranges::find(couples, name, &PeData::name);
  // A known couple keeps its index, and appending new ones does not shift it.
  if (found != couples.end()) return static_cast<int>(found - couples.begin());
  couples.push_back({name, {}});
  return isize(couples) - 1;
}

bool conc_compare(const Conc& a, const Conc& b) {
  return less_nocase(a.description, b.description);
}

bool isotope_compare(const Isotope& a, const Isotope& b) {
  const int order = strcmp_nocase(a.elt_name, b.elt_name);
  return order != 0 ? order < 0 : a.isotope_number < b.isotope_number;
}

}  // namespace lumivo
