/*
 * Stores each new text once and keys the table by that copy.
 */
#include "util/names.h"

namespace lumivo {

Name Names::string_hsave(std::string_view text) {
  if (const Name* known = table_.find(text)) return *known;
  const Name name(&texts_.emplace_back(text));
  return table_.enter(name.view(), name);
}

}  // namespace lumivo
