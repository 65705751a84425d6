#pragma once

#include <span>
#include <string>

// Element-wise operations and norms on vectors of one length. A result may be one of the operands.
namespace lumivo {

using Vector = std::span<double>;
using ConstVector = std::span<const double>;

/// z = a x + b y
void vector_linear_sum(double a, ConstVector x, double b, ConstVector y, Vector z);
void vector_const(double c, Vector z);
void vector_prod(ConstVector x, ConstVector y, Vector z);
void vector_div(ConstVector x, ConstVector y, Vector z);
void vector_scale(double c, ConstVector x, Vector z);
void vector_abs(ConstVector x, Vector z);
void vector_inv(ConstVector x, Vector z);
void vector_add_const(ConstVector x, double b, Vector z);

double vector_dot_prod(ConstVector x, ConstVector y);
double vector_max_norm(ConstVector x);
double vector_l1_norm(ConstVector x);
/// The Euclidean norm of x times its weights.
double vector_wl2_norm(ConstVector x, ConstVector weights);
/// The root mean square of x times its weights; x must not be empty.
double vector_wrms_norm(ConstVector x, ConstVector weights);
/// x must not be empty.
double vector_min(ConstVector x);
/// The least quotient among those whose denominator is not 0; 1e99 when there is none.
double vector_min_quotient(ConstVector numerators, ConstVector denominators);

/// Makes every entry that is not 0 a 1.
void vector_one_mask(Vector x);
/// z = 1 where |x| >= c, else 0.
void vector_compare(double c, ConstVector x, Vector z);
/// z = 1 / x; stops at the first 0, and then answers false.
bool vector_inv_test(ConstVector x, Vector z);
/// Whether x has the sign of c wherever c is not 0.
bool vector_constr_prod_pos(ConstVector c, ConstVector x);
/// Marks with 1 the entries that break their sign constraint, and answers whether none does. A
/// constraint of +-2 asks for that sign, one of +-1 also allows 0, and 0 asks for nothing.
bool vector_constr_mask(ConstVector constraints, ConstVector x, Vector mask);

/// One entry to a line, then an empty line.
std::string vector_print(ConstVector x);

}  // namespace lumivo
