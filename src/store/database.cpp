/*
 * Looks up and stores thermodynamic definitions, and keeps the list of masters along with its
 * working subset. A master's record stays in a map under its element, while `master` holds
 * pointers and a listed slot remembers its place there, so adding and deleting need no walk
 * through the list. Both disturb the order, which `master_sort` restores for the binary searches.
 * The working subset is rebuilt once masters are sorted and numbered, and only grows until the
 * next rebuild.
 */
#include "store/database.h"

#include <algorithm>

#include "store/formula.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

std::string_view element_name(const Master* master) { return master->element->name; }

const Master* primary_of(const Master* master) {
  return master->element->primary ? master->element->primary : master;
}

/// The masters whose species is also that of a master of another element, such as alkalinity and
/// carbonate: the log activity that a calculation gives one of them is the others' as well.
std::vector<Master*> masters_sharing_species(std::vector<Master*> masters) {
  // Sorting by address brings masters of one species together for the scan below; the argument is
  // a copy, so the store keeps its order.
  std::ranges::sort(masters, std::less{}, &Master::species);
  std::vector<Master*> sharing;
  for (auto first = masters.begin(); first != masters.end();) {
    const Species* species = (*first)->species;
    const auto last =
        std::find_if(first, masters.end(), [&](const Master* m) { return m->species != species; });
    // Comparing with the first of the run is enough: if all have its primary, the run lies within
    // one element and is left out.
    const bool across_elements = std::any_of(
        first, last, [&](const Master* m) { return primary_of(m) != primary_of(*first); });
    if (across_elements) sharing.insert(sharing.end(), first, last);
    first = last;
  }
  return sharing;
}

}  // namespace

Database::Database(Messages& messages, Names& string_table) : msg(messages), names(string_table) {
  NamedLogk& constant = logk_store(CONSTANT_LOGK_NAME, true);
  constant.logk[LOGK_LOG_K] = 1;
  constant.log_k = constant.logk;
}

Species& Database::s_store(std::string_view name, double z, bool replace) {
  Species* known = replace ? nullptr : s.search(name);
  if (known) return *known;
  Species& species = s.store(name, true);
  species.z = z;
  return species;
}

Phase* Database::phase_bsearch(std::string_view name, bool print) const {
  Phase* phase = phases.search(name);
  if (!phase && print) msg.error_msg("Could not find phase in list, %s.", name);
  return phase;
}

NamedLogk& Database::logk_store(std::string_view name, bool replace) {
  return logk.store(str_tolower(name), replace);
}

Master& Database::master_add(Master definition) {
  MasterSlot& slot = master_records_[definition.element];
  // Without this a redefined element would be listed twice. With A, B, C listed, redefining A
  // moves C to place 0 and puts A at place 2.
  if (slot.listed_at != MasterSlot::NOT_LISTED) unlist(slot);
  slot.record = std::move(definition);
  slot.defined = ++master_definitions_;
  slot.listed_at = master.size();
  master.push_back(&slot.record);
  return slot.record;
}

// Only unlists: the record stays in the map, so pointers to it remain valid and a later
// `master_add` reuses it.
bool Database::master_delete(std::string_view name) {
  Master* found = master_search(name);
  if (found) unlist(master_records_.at(found->element));
  return found != nullptr;
}

void Database::unlist(MasterSlot& slot) {
  Master* last = master.back();
  master[slot.listed_at] = last;
  master_records_.at(last->element).listed_at = slot.listed_at;
  master.pop_back();
  // Must come last: when the slot is itself the last one listed, updating the moved master has
  // just given it a place again.
  slot.listed_at = MasterSlot::NOT_LISTED;
}

void Database::master_sort() {
  std::vector<MasterSlot*> slots;
  slots.reserve(master.size());
  for (const Master* record : master) slots.push_back(&master_records_.at(record->element));
  // The definition count breaks ties between names that differ only in case; no two listed slots
  // share a count, so the unstable sort has one possible result.
  std::ranges::sort(slots, [](const MasterSlot* a, const MasterSlot* b) {
    const int order = strcmp_nocase(a->record.element->name, b->record.element->name);
    return order != 0 ? order < 0 : a->defined < b->defined;
  });
  for (std::size_t i = 0; i < slots.size(); ++i) {
    master[i] = &slots[i]->record;
    slots[i]->listed_at = i;
  }
}

Master* Database::master_search(std::string_view name) const {
  const Element* element = elements.search(name);
  const auto found = element ? master_records_.find(element) : master_records_.end();
  if (found == master_records_.end() || found->second.listed_at == MasterSlot::NOT_LISTED) {
    return nullptr;
  }
  return master[found->second.listed_at];
}

Master* Database::master_bsearch(std::string_view name) const {
  const auto found = std::ranges::lower_bound(master, name, less_nocase, element_name);
  return found != master.end() && equal_nocase(element_name(*found), name) ? *found : nullptr;
}

Master* Database::master_bsearch_primary(std::string_view name) const {
  std::string_view cursor = name;
  const std::optional<std::string_view> element = get_elt(msg, cursor);
  Master* found = element ? master_bsearch(*element) : nullptr;
  if (!found) msg.input_error_msg("Could not find primary master species for %s.", name);
  return found;
}

// Needs each number to equal the master's place in `master`. With a primary at 7 and valence
// states at 8 and 9, adding the one at 9 also adds 7 and 8, and the loop ends at 10, whose primary
// differs. Insertion by number keeps `working_` in store order.
void Database::add_working_element(Master& record) {
  Master* primary = record.element->primary ? record.element->primary : &record;
  const auto add = [&](Master* member) {
    if (member->working) return;
    member->working = true;
    const auto place = std::ranges::upper_bound(working_, member->number, {}, &Master::number);
    working_.insert(place, member);
  };
  add(&record);
  add(primary);
  // The valence states of an element follow its primary master in the store.
  for (int i = primary->number + 1; i < isize(master) && master[i]->element->primary == primary;
       ++i) {
    add(master[i]);
  }
}

void Database::list_working_masters() {
  working_.clear();
  for (Master* record : master) {
    // A flag once set survives the rebuild. Flag and list agree after this pass, which the
    // `work_with` calls below depend on to avoid double entries.
    record->working = record->working || record->total != 0 || record->element_total != 0 ||
                      record->species->la != 0 || record->in_model != MasterIn::not_in ||
                      record->unknown || record->in_last_model;
    if (record->working) working_.push_back(record);
  }
  for (Master* record : masters_sharing_species(master)) work_with(*record);
  for (const Species* species : {s_hplus, s_h2o, s_eminus}) {
    if (species && species->primary) work_with(*species->primary);
  }
  // An element is worked with whole, so a valence state defined again after its element was
  // worked with joins it.
  for (Master* record : master) {
    const Master* primary = record->element->primary;
    if (!record->working && primary && primary->working) add_working_element(*record);
  }
}

bool Database::idle_masters_are_clear() const {
  // These are the tests of `list_working_masters` negated; a condition added to one belongs in the
  // other too.
  return std::ranges::all_of(master, [](const Master* record) {
    return record->working ||
           (record->total == 0 && record->element_total == 0 && record->species->la == 0 &&
            record->in_model == MasterIn::not_in && !record->unknown && !record->in_last_model);
  });
}

const std::vector<Master*>& Database::working_solutes() {
  // Since `working_` only grows within a revision, an equal length means equal content: going from
  // 12 to 13 masters triggers a rebuild, which also changes what references returned earlier show.
  if (solutes_revision_ == revision && solutes_of_ == working_.size()) return solutes_;
  solutes_revision_ = revision;
  solutes_of_ = working_.size();
  solutes_.clear();
  for (Master* record : working_) {
    if (record->species->type < SpeciesType::exchange && !is_element_of_water(*this, *record)) {
      solutes_.push_back(record);
    }
  }
  return solutes_;
}

Master* Database::surface_get_psi_master(std::string_view surface_name, SpeciesType plane) const {
  if (surface_name.empty()) return nullptr;
  const std::string_view suffix = psi_suffix(plane);
  if (suffix.empty()) msg.fatal_msg("Unknown plane for surface_get_psi_master");
  // Hfo with `surface_psi1` is looked up as Hfo_psib, which needs a sorted store.
  return master_bsearch(std::string(surface_name).append(suffix));
}

std::string_view psi_suffix(SpeciesType plane) {
  switch (plane) {
    case SpeciesType::surface_psi: return "_psi";
    case SpeciesType::surface_psi1: return "_psib";
    case SpeciesType::surface_psi2: return "_psid";
    default: return "";
  }
}

}  // namespace lumivo
