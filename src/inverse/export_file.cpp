#include "inverse/export_file.h"

#include <cstdio>

#include "util/text.h"

namespace lumivo {
namespace {

enum class Listing { listed, unlisted, unlisted_after_open_line };

/// Whether a list file holds the name, and if not, whether its last line lacks its end. A line ends
/// at "\n", "\r\n" or a lone "\r". A list that cannot be read, a pipe or a folder among them, is
/// taken as empty: appending refuses those.
Listing find_in_list(const std::string& list_name, std::string_view name) {
  File listed(list_name, File::Mode::read, File::Accept::regular);
  if (!listed) return Listing::unlisted;
  std::string line;
  for (int c = listed.getc();; c = listed.getc()) {
    if (c != EOF && c != '\n' && c != '\r') {
      line += static_cast<char>(c);
      continue;
    }
    if (c == EOF && line.empty()) return Listing::unlisted;
    if (string_trim(line) == name) return Listing::listed;
    if (c == EOF) return Listing::unlisted_after_open_line;
    line.clear();
  }
}

}  // namespace

ExportFile::ExportFile(Messages& msg, const std::string& name, std::string_view reported_name,
                       Mode mode)
    : msg_(msg), reported_name_(reported_name) {
  if (const auto objection = msg_.own_files.objection_to_output(name)) {
    msg_.fatal_msg("%s", *objection);
  }
  file_ = File(name, mode == Mode::append ? File::Mode::append : File::Mode::write,
               File::Accept::regular);
  if (!file_) msg_.fatal_msg("Can't open file, %s.", reported_name_);
}

void ExportFile::commit() {
  if (!file_.flush()) msg_.fatal_msg("Can't write file, %s.", reported_name_);
}

std::string with_suffix(std::string_view root, std::string_view suffix) {
  return std::string(root).append(contains(root, suffix) ? "" : suffix);
}

std::string well_name(const Solution& solution) {
  const std::string description = solution.description.str();
  return first_token(description) ? description : sformat("Solution %d", solution.n_user);
}

void add_name_to_list_file(Messages& msg, const std::string& list_name, std::string_view name) {
  const Listing listing = find_in_list(list_name, name);
  if (listing == Listing::listed) return;
  const bool last_line_is_open = listing == Listing::unlisted_after_open_line;
  ExportFile list(msg, list_name, list_name, ExportFile::Mode::append);
  list.print("%s%s\n", last_line_is_open ? "\n" : "", name);
  list.commit();
}

}  // namespace lumivo
