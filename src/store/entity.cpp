/*
 * Works out step amounts from a list or equal divisions.
 */
#include "store/entity.h"

#include <algorithm>

#include "util/numbers.h"

namespace lumivo {

double StepList::amount(int step, bool incremental) const {
  if (values.empty()) return 0;
  if (divisions <= 0) return values[std::clamp(step, 1, isize(values)) - 1];
  // Only the first value counts: 10 in 4 steps adds 2.5 per step and reaches 7.5 at step 3.
  const double total = values.front();
  if (step > divisions) return incremental ? 0 : total;
  return incremental ? total / divisions : total * step / divisions;
}

double StepList::elapsed(int step) const {
  if (divisions > 0) return amount(step, false);
  double sum = 0;
  for (int k = 1; k <= step; ++k) sum += amount(k, true);
  return sum;
}

}  // namespace lumivo
