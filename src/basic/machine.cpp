/*
 * Reports BASIC errors, the narrower kinds all ending in `error`, which throws to stop the
 * program, and polls the host.
 */
#include "basic/machine.h"

namespace lumivo {

void BasicMachine::error(std::string_view text) {
  sys.msg.error_msg("%s", text);
  throw BasicEscape{BasicResult::error};
}

void BasicMachine::syntax_error(std::string_view detail) {
  error(sformat("Syntax_error %s", detail));
}

void BasicMachine::type_error(std::string_view detail) {
  error(sformat("Type mismatch error%s", detail));
}

void BasicMachine::missing(BasicCode code) {
  syntax_error(sformat(": missing %s", basic_code_name(code)));
}

void BasicMachine::poll() {
  // Refilled before the call, so the budget is whole even if the hook throws.
  work_until_poll = WORK_BETWEEN_POLLS;
  sys.hooks.poll_interrupt();
}

}  // namespace lumivo
