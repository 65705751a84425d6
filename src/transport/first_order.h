#pragma once

#include <cmath>

#include "store/column.h"

namespace lumivo {

/// The share of each of two cells that is replaced by the other's water.
struct ExchangeFactors {
  double mobile = 0;
  double immobile = 0;
};

/// The exact solution of th_im dc_im/dt = rate (c_m - c_im) between two closed cells over `time`
/// seconds (van Genuchten & Wierenga 1976); `rate` is in 1/s.
inline ExchangeFactors first_order_exchange(const StagData& zone, double rate, double time) {
  const double b = zone.th_m / (zone.th_m + zone.th_im);
  const double immobile = b - b * std::exp(-rate * time / (b * zone.th_im));
  return {immobile * zone.th_im / zone.th_m, immobile};
}

}  // namespace lumivo
