/*
 * Formats printf text at run time: each FormatArg is unpacked by its kind into a {fmt} argument,
 * and fmt::vsprintf gets these as one array.
 */
#include "util/format.h"

#include <fmt/printf.h>

#include <array>
#include <stdexcept>

namespace lumivo {
namespace {

using PrintfArg = fmt::basic_format_arg<fmt::printf_context>;

template <class T>
PrintfArg printf_arg(const T& value) {
  // The argument is copied out before the temporary store is gone; a text still points at the
  // caller's characters.
  return fmt::printf_args(fmt::make_printf_args(value)).get(0);
}

PrintfArg convert(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::integer: return printf_arg(arg.integer);
    case FormatArg::Kind::real: return printf_arg(arg.real);
    case FormatArg::Kind::text: break;
  }
  // {fmt} refuses a null pointer, which is what an empty view may hold.
  return printf_arg(fmt::string_view(arg.text.empty() ? "" : arg.text.data(), arg.text.size()));
}

}  // namespace

std::string vsformat(std::string_view format, std::initializer_list<FormatArg> args) {
  // Without arguments, "%%" must still go through {fmt} to become "%"; only text with no percent
  // sign is returned unchanged.
  if (args.size() == 0 && format.find('%') == std::string_view::npos) return std::string(format);
  std::array<PrintfArg, 16> converted;
  if (args.size() > converted.size()) throw std::length_error("too many format arguments");
  int count = 0;
  for (const FormatArg& arg : args) converted[count++] = convert(arg);
  return fmt::vsprintf(fmt::string_view(format), fmt::printf_args(converted.data(), count));
}

}  // namespace lumivo
