/*
 * Opens and flushes the text files written for another program, and builds their names and lists.
 * A failure to open or write ends in fatal_msg, so callers get no status back.
 */
#include "inverse/export_file.h"

#include "util/text.h"

namespace lumivo {

ExportFile::ExportFile(Messages& msg, const std::string& name, std::string_view reported_name,
                       Mode mode)
    : msg_(msg), reported_name_(reported_name) {
  // Asked before the open, which in replace mode would already have emptied the file.
  if (const auto objection = msg_.own_files.objection(name)) msg_.fatal_msg("%s", *objection);
  stream_.open(name, mode == Mode::append ? std::ios::app : std::ios::trunc);
  if (!stream_) msg_.fatal_msg("Can't open file, %s.", reported_name_);
}

void ExportFile::commit() {
  if (!stream_.flush()) msg_.fatal_msg("Can't write file, %s.", reported_name_);
}

std::string with_suffix(std::string_view root, std::string_view suffix) {
  return std::string(root).append(contains(root, suffix) ? "" : suffix);
}

std::string well_name(const Solution& solution) {
  // A description of blanks only has no first token and counts as missing.
  const std::string description = solution.description.str();
  return first_token(description) ? description : sformat("Solution %d", solution.n_user);
}

void add_name_to_list_file(Messages& msg, const std::string& list_name, std::string_view name) {
  bool last_line_is_open = false;
  std::ifstream listed(list_name);
  for (std::string line; std::getline(listed, line);) {
    if (string_trim(line) == name) return;
    // Reaching the end while reading a line means that it lacks a newline, which must then precede
    // the new name.
    last_line_is_open = listed.eof();
  }
  ExportFile list(msg, list_name, list_name, ExportFile::Mode::append);
  list.print("%s%s\n", last_line_is_open ? "\n" : "", name);
  list.commit();
}

}  // namespace lumivo
