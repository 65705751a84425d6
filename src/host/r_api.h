#pragma once

#include <cpp11/protect.hpp>
#include <string_view>

#include "util/messages.h"

namespace lumivo {

/// Calls into R. R leaves a call by a long jump, on an error or an interrupt; here that becomes
/// `Interrupted`, which releases the run on its way up, and the entry then resumes the jump.
class RApi {
 public:
  /// `code` must hold nothing that needs a destructor, and must not throw.
  template <class Code>
  auto call(Code code) {
    try {
      return cpp11::unwind_protect(code);
    } catch (const cpp11::unwind_exception& jump) {
      pending_jump_ = jump.token;
      throw Interrupted();
    }
  }

  void print(std::string_view text) {
    call([&] { Rprintf("%.*s", static_cast<int>(text.size()), text.data()); });
  }
  void print_error(std::string_view text) {
    call([&] { REprintf("%.*s", static_cast<int>(text.size()), text.data()); });
  }

  /// The jump that R began, or null.
  SEXP pending_jump() const { return pending_jump_; }

 private:
  SEXP pending_jump_ = nullptr;
};

}  // namespace lumivo
