/*
 * Builds the R objects that carry a result or a failure back to R. named_list fills a list from
 * named parts and picks the r_value overload by the type that each part holds; a nested table
 * leads back into named_list. A container stays protected while its elements are allocated, since
 * R may collect garbage at any allocation.
 */
#include "host/r_values.h"

#include <algorithm>
#include <iterator>

namespace lumivo {
namespace {

SEXP r_string(std::string_view text) {
  // An empty view may hold a null pointer, so a literal takes the place of its data.
  return Rf_mkCharLen(text.empty() ? "" : text.data(), static_cast<int>(text.size()));
}

SEXP r_value(const ResultTable& table);

SEXP r_value(int value) { return Rf_ScalarInteger(value); }

SEXP r_value(const std::vector<double>& values) {
  // Nothing allocates between this line and the return, so the vector needs no protection.
  SEXP vector = Rf_allocVector(REALSXP, std::ssize(values));
  std::ranges::copy(values, REAL(vector));
  return vector;
}

SEXP r_value(const Numbers& values) {
  SEXP vector = Rf_allocVector(REALSXP, std::ssize(values));
  std::ranges::transform(values, REAL(vector), [](auto value) { return value.value_or(NA_REAL); });
  return vector;
}

SEXP r_value(const Texts& texts) {
  SEXP vector = PROTECT(Rf_allocVector(STRSXP, std::ssize(texts)));
  R_xlen_t i = 0;
  for (const auto& text : texts) SET_STRING_ELT(vector, i++, text ? r_string(*text) : NA_STRING);
  UNPROTECT(1);
  return vector;
}

// The loop writes one slot for each item, so length must not be less than the number of items.
template <class Item>
SEXP named_list(const std::vector<Item>& items, R_xlen_t length) {
  SEXP list = PROTECT(Rf_allocVector(VECSXP, length));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, length));
  R_xlen_t i = 0;
  for (const auto& [name, content] : items) {
    SET_VECTOR_ELT(list, i, std::visit([](const auto& value) { return r_value(value); }, content));
    SET_STRING_ELT(names, i++, r_string(name));
  }
  Rf_setAttrib(list, R_NamesSymbol, names);
  UNPROTECT(2);
  return list;
}

SEXP r_value(const ResultTable& table) {
  return table.empty() ? R_NilValue : named_list(table, std::ssize(table));
}

}  // namespace

SEXP result_list(const Result& result, int length) { return named_list(result, length); }

SEXP error_list(int error_count, std::string_view token) {
  const char* names[] = {"error", "token", ""};
  SEXP list = PROTECT(Rf_mkNamed(VECSXP, names));
  SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(error_count));
  SET_VECTOR_ELT(list, 1, Rf_ScalarString(r_string(token)));
  UNPROTECT(1);
  return list;
}

}  // namespace lumivo
