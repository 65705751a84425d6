/*
 * Opens files by name, asking a `Dialogue` for the name when none was given or, with a person
 * present, when a name fails. `file_open` repeats the round of asking, overwrite check, objection
 * and opening until a file opens; without a person the first failure is fatal. Typed lines come in
 * through `read_answer` alone, so the end of input is fatal at whichever question it occurs.
 */
#include "report/file_open.h"

#include <utility>

#include "util/text.h"

namespace lumivo {
namespace {

std::string read_answer(Messages& msg, const Dialogue& dialogue, std::string_view question) {
  std::optional<std::string> answer = dialogue.read_line();
  if (!answer) msg.fatal_msg("End of input, with no answer to: %s", question);
  return std::move(*answer);
}

void confirm_overwriting(Messages& msg, const Dialogue& dialogue, std::string& name) {
  // A replacement name is tested as well, so the loop is left only with a name that cannot be
  // opened for reading, or by an empty answer, which keeps the name.
  while (File(name, File::Mode::read)) {
    const std::string question = sformat(
        "Warning: File already exists, %s.\nEnter new file name or <Enter> to overwrite:", name);
    msg.output_msg(OutputKind::screen, "%s", question);
    std::string answer = read_answer(msg, dialogue, question);
    if (answer.empty()) return;
    name = std::move(answer);
  }
}

}  // namespace

std::string ask_file_name(Messages& msg, const Dialogue& dialogue, const FileRequest& request) {
  msg.output_msg(OutputKind::screen, "%s\n", request.prompt);
  if (!request.name.empty()) msg.output_msg(OutputKind::screen, "Default: %s\n", request.name);
  const std::string answer = read_answer(msg, dialogue, request.prompt);
  return answer.empty() ? request.name : answer;
}

File file_open(Messages& msg, const Dialogue& dialogue, const FileRequest& request) {
  const bool reading = request.mode == OpenMode::read;
  // A batch request tries its given name once; after a failure each further round asks.
  for (bool ask = !request.batch;; ask = true) {
    std::string name = ask ? ask_file_name(msg, dialogue, request) : request.name;
    if (request.mode == OpenMode::create) confirm_overwriting(msg, dialogue, name);

    std::optional<std::string> failure = request.objection ? request.objection(name) : std::nullopt;
    if (!failure) {
      if (File file{name, reading ? File::Mode::read : File::Mode::write}) return file;
      failure = reading ? sformat("Can't open file, %s.", name)
                        : sformat("Error opening file, %s.", name);
    }
    if (!dialogue.interactive) msg.fatal_msg("%s", *failure);
    msg.output_msg(OutputKind::screen, "\nRLIB_ERROR: %s\n", *failure);
  }
}

std::string default_output_name(std::string_view problem_label) {
  // The suffix is added, not exchanged: a first token of "ex1.in" gives "ex1.in.out".
  return std::string(first_token(problem_label).text) + ".out";
}

}  // namespace lumivo
