#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/brine_params.h"
#include "store/isotopes.h"
#include "store/program.h"
#include "store/record_store.h"
#include "store/species.h"
#include "util/messages.h"
#include "util/names.h"

namespace lumivo {

/// The named expression, of value 1, through which -add_constant adds to a log K.
constexpr std::string_view CONSTANT_LOGK_NAME = "XconstantX";

/// The temperature tables of the B-dot activity model; empty unless it is in use.
struct AqueousModelTables {
  std::vector<double> temp;  // Celsius, ascending
  std::vector<double> adh;
  std::vector<double> bdh;
  std::vector<double> bdot;
  std::vector<double> co2_coefs;
};

struct ParsedFormula {
  EltList elts;
  bool valid = false;
};

/// The thermodynamic definitions. No record ever moves, and a redefinition reuses its record, so
/// entities may keep pointers to them from one simulation to the next.
class Database {
 public:
  Database(Messages& messages, Names& string_table);

  Element& element_store(std::string_view name) { return elements.store(name, false); }

  /// With `replace` an existing species is reset; without, it is answered unchanged.
  Species& s_store(std::string_view name, double z, bool replace);
  Species* s_search(std::string_view name) const { return s.search(name); }

  /// Creates or resets a phase.
  Phase& phase_store(std::string_view name) { return phases.store(name, true); }
  /// With `print` a miss is reported as an error.
  Phase* phase_bsearch(std::string_view name, bool print = false) const;

  NamedLogk& logk_store(std::string_view name, bool replace);
  NamedLogk* logk_search(std::string_view name) const { return logk.search(name); }

  // The store of masters is a list that only tidying puts in order: until it is sorted again, a
  // master that is added or deleted may move others. Each is found through its element at any time.

  /// Appends a master, in place of any that its element had.
  Master& master_add(Master definition);
  bool master_delete(std::string_view name);
  /// By name, ignoring case; masters whose names differ only in case keep the order in which they
  /// were defined last.
  void master_sort();
  /// By exact name, in a store that need not be sorted.
  Master* master_search(std::string_view name) const;
  /// Ignoring case, once the store is sorted.
  Master* master_bsearch(std::string_view name) const;
  /// Of the element part of a name such as Fe(3); a miss is an input error.
  Master* master_bsearch_primary(std::string_view name) const;
  /// Of one potential plane (`surface_psi`, `surface_psi1`, `surface_psi2`) of a surface.
  Master* surface_get_psi_master(std::string_view surface_name, SpeciesType plane) const;

  /// The masters of the elements that calculations have given a total, an activity or a part in
  /// a model, in store order, and those whose species a master of another element shares. Every
  /// other master has none of these, so a calculation need only walk these.
  const std::vector<Master*>& working_masters() const { return working_; }
  /// Adds a master, with its element's other valence states, before giving it any of these.
  void work_with(Master& master) {
    if (!master.working) add_working_element(master);
  }
  /// After the masters were sorted and numbered again.
  void list_working_masters();
  /// Whether the masters outside `working_masters` are as the invariant says.
  bool idle_masters_are_clear() const;
  /// Those of `working_masters` that a solution holds the totals of: neither hydrogen, oxygen nor
  /// the sites of a solid.
  const std::vector<Master*>& working_solutes();

  Messages& msg;
  Names& names;

  RecordStore<Element, NameCase::exact> elements{names};
  RecordStore<Species, NameCase::exact> s{names};
  RecordStore<Phase, NameCase::ignored> phases{names};
  RecordStore<NamedLogk, NameCase::ignored> logk{names};
  std::vector<Master*> master;

  RecordStore<Rate, NameCase::ignored> rates{names};
  RecordStore<CalculateValue, NameCase::ignored> calculate_value{names};
  RecordStore<MasterIsotope, NameCase::exact> master_isotope{names};
  RecordStore<IsotopeRatio, NameCase::ignored> isotope_ratio{names};
  RecordStore<IsotopeAlpha, NameCase::ignored> isotope_alpha{names};

  AqueousModelTables llnl;
  BrineParams brine;

  Species* s_h2o = nullptr;
  Species* s_hplus = nullptr;
  Species* s_h3oplus = nullptr;
  Species* s_eminus = nullptr;
  Species* s_co3 = nullptr;
  Species* s_h2 = nullptr;
  Species* s_o2 = nullptr;
  Element* element_h_one = nullptr;

  // Names that every saved solution carries.
  const Name moles_per_kilogram_string = names.string_hsave("Mol/kgw");
  const Name pe_string = names.string_hsave("pe");

  /// Raised whenever the definitions are tidied anew; what was resolved by name before is stale.
  int revision = 0;

  /// Formulas that have been parsed once; see `formula_elements`.
  std::unordered_map<Name, ParsedFormula> parsed_formulas;

 private:
  void add_working_element(Master& record);

  /// A master, its place in `master` if it is there, and the count of definitions when it was
  /// defined last.
  struct MasterSlot {
    static constexpr std::size_t NOT_LISTED = static_cast<std::size_t>(-1);

    Master record;
    std::size_t listed_at = NOT_LISTED;
    std::uint64_t defined = 0;
  };

  /// Takes a master out of `master`, putting the last one in its place.
  void unlist(MasterSlot& slot);

  std::unordered_map<const Element*, MasterSlot> master_records_;
  std::uint64_t master_definitions_ = 0;
  std::vector<Master*> working_;
  // `working_solutes`, as of a revision and a length of `working_`, which only grows in between.
  std::vector<Master*> solutes_;
  int solutes_revision_ = -1;
  std::size_t solutes_of_ = 0;
};

/// What follows a surface's name in the name of the master of a potential plane.
std::string_view psi_suffix(SpeciesType plane);

/// The surface that a site belongs to: Hfo of Hfo_w.
inline std::string_view surface_name_of(std::string_view site) {
  return site.substr(0, site.find('_'));
}

/// Hydrogen and oxygen, whose amounts are mostly those of the water and are totalled apart.
inline bool is_element_of_water(const Database& db, const Master& master) {
  return master.species == db.s_hplus || master.species == db.s_h2o;
}

}  // namespace lumivo
