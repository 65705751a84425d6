#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumivo {

/// One argument of a printf format, with its type erased so that only format.cpp needs {fmt}.
struct FormatArg {
  enum class Kind { integer, real, text };

  template <class T>
  static constexpr Kind kind_of() {
    if constexpr (std::is_floating_point_v<T>) return Kind::real;
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return Kind::integer;
    return Kind::text;
  }

  template <class T>
  FormatArg(const T& value) : kind(kind_of<T>()) {
    if constexpr (kind_of<T>() == Kind::real) {
      real = value;
    } else if constexpr (kind_of<T>() == Kind::integer) {
      integer = static_cast<long long>(value);  // NOLINT(bugprone-signed-char-misuse): for %c
    } else {
      text = value;
    }
  }

  Kind kind;
  long long integer = 0;
  double real = 0;
  std::string_view text;
};

/// A format that is chosen at run time, and so cannot be checked by the compiler.
struct RuntimeFormat {
  std::string_view text;
};

namespace detail {

// Not constexpr: reaching it makes the compiler refuse the format.
void format_does_not_match_its_arguments();

constexpr bool format_matches(std::string_view format, const FormatArg::Kind* kinds, int count) {
  using Kind = FormatArg::Kind;
  constexpr auto npos = std::string_view::npos;
  int next = 0;
  const auto take = [&](Kind kind) { return next < count && kinds[next++] == kind; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;  // `find` is no constant expression under GCC's UBSan
    for (++i; i < format.size() && std::string_view("-+ #0123456789.*l").find(format[i]) != npos;) {
      if (format[i++] == '*' && !take(Kind::integer)) return false;
    }
    if (i == format.size()) return false;
    if (format[i] == '%') continue;
    const bool real = std::string_view("eEfgG").find(format[i]) != npos;
    if (!take(format[i] == 's' ? Kind::text : real ? Kind::real : Kind::integer)) return false;
  }
  return next == count;
}

template <class... Args>
class CheckedFormat {
 public:
  template <std::convertible_to<std::string_view> Text>
  consteval CheckedFormat(const Text& format) : text(format) {
    constexpr FormatArg::Kind kinds[] = {FormatArg::kind_of<Args>()..., FormatArg::Kind::text};
    if (!format_matches(text, kinds, sizeof...(Args))) format_does_not_match_its_arguments();
  }
  CheckedFormat(RuntimeFormat format) : text(format.text) {}

  std::string_view text;
};

}  // namespace detail

/// A printf format whose conversions are checked against the arguments at compile time.
template <class... Args>
using Format = detail::CheckedFormat<std::type_identity_t<Args>...>;

std::string vsformat(std::string_view format, std::initializer_list<FormatArg> args);

/// sprintf into a string. "%s" takes any text, a `Name` included.
template <class... Args>
std::string sformat(Format<Args...> format, const Args&... args) {
  return vsformat(format.text, {FormatArg(args)...});
}

}  // namespace lumivo
