#pragma once

#include <functional>

namespace lumivo {

/// A root of f between x0 and x1, by bisection until the half-width is below `tol`.
double halve(const std::function<double(double)>& f, double x0, double x1, double tol);

}  // namespace lumivo
