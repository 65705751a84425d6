/*
 * Finds the conductance between two cells by one of three routes: from the exchanged water for a
 * stagnant pair, from one half cell at a boundary solution, and from two half cells in series
 * otherwise. The free-water and interlayer parts run side by side through the same arithmetic and
 * do not mix. The interface's time enters the last two routes only.
 */
#include "transport/mcd_geometry.h"

#include <algorithm>
#include <cmath>

namespace lumivo {
namespace {

/// Two conductances in series.
double in_series(double a, double b) { return a + b == 0 ? 0 : a * b / (a + b); }

Conductance in_series(const Conductance& a, const Conductance& b) {
  return {in_series(a.free_water, b.free_water), in_series(a.interlayer, b.interlayer)};
}

/// From the centre of a cell to its face, for each kg of its water and each second.
Conductance half_cell(const Column& column, const Side& side) {
  // The pore section per kg of water goes as 1 / length and the path is half a length, hence 2 /
  // length²: a 0.1 m cell gives 200.
  const double per_water = 1 / (0.5 * side.row->length * side.row->length);
  return {per_water * std::pow(side.por(), column.multi_Dn),
          per_water * side.row->por_il / (side.por() * column.interlayer_tortf)};
}

Conductance operator*(const Conductance& conductance, double factor) {
  return {conductance.free_water * factor, conductance.interlayer * factor};
}

Conductance operator+(const Conductance& a, const Conductance& b) {
  return {a.free_water + b.free_water, a.interlayer + b.interlayer};
}

/// The mean over the sides that have a diffuse layer.
double mean_of_layers(const Side& i, double at_i, const Side& j, double at_j) {
  // A side without a layer brings in 0, so the sum is then the other side's own value: 0.2 and 0
  // give 0.2, while two layers with 0.2 and 0.4 give 0.3.
  return i.layer.charge && j.layer.charge ? (at_i + at_j) / 2 : at_i + at_j;
}

Conductance stagnant_conductance(const Column& column, double water, const Side& i, const Side& j) {
  const double geometry = stagnant_geometry(column, water);
  // The extra power of the porosity matches the one that stagnant_geometry divides by. Where the
  // smaller porosity equals multi_Dpor the two cancel, leaving water / default_Dw.
  return {geometry * std::pow(std::min(i.por(), j.por()), column.multi_Dn + 1),
          geometry * std::min(i.row->por_il, j.row->por_il) / column.interlayer_tortf};
}

}  // namespace

double layer_fraction(const Side& i, const Side& j) {
  const auto share = [](const Side& side) {
    return side.layer.charge ? side.layer.water() / (side.water + side.layer.water()) : 0;
  };
  return mean_of_layers(i, share(i), j, share(j));
}

Conductance interface_conductance(const Column& column, const Interface& interface, const Side& i,
                                  const Side& j) {
  if (interface.stagnant_water) {
    return stagnant_conductance(column, *interface.stagnant_water, i, j);
  }
  if (i.is_boundary || j.is_boundary) {
    const Side& cell = i.is_boundary ? j : i;
    const double layer_water = mean_of_layers(i, i.layer.water(), j, j.layer.water());
    return half_cell(column, cell) * ((cell.water + layer_water) * interface.time);
  }
  const Conductance half_i = half_cell(column, i);
  const Conductance half_j = half_cell(column, j);
  // Free water and layer water conduct in parallel, each in series with its like across the face.
  // A layer on one side only adds nothing, because a zero in series gives zero.
  return (in_series(half_i * i.water, half_j * j.water) +
          in_series(half_i * i.layer.water(), half_j * j.layer.water())) *
         interface.time;
}

double stagnant_geometry(const Column& column, double water) {
  const double por = column.multi_Dpor;
  return water / (std::pow(por, column.multi_Dn) * column.default_Dw * por);
}

}  // namespace lumivo
