#pragma once

#include <string>
#include <string_view>

#include "store/solution.h"
#include "util/file.h"
#include "util/messages.h"

namespace lumivo {

/// A text file for VARLOKE, the mass-balance program. A failure to open or write it is fatal, as
/// is a name that leads to a file of the run or to no regular file.
class ExportFile {
 public:
  enum class Mode { replace, append };

  /// `reported_name` is what a message calls the file.
  ExportFile(Messages& msg, const std::string& name, std::string_view reported_name,
             Mode mode = Mode::replace);

  template <class... Args>
  void print(Format<Args...> format, const Args&... args) {
    file_.write(sformat<Args...>(format, args...));
  }

  /// Makes sure that everything printed so far has been written.
  void commit();

 private:
  Messages& msg_;
  std::string reported_name_;
  File file_;
};

/// The root with the suffix appended, unless it holds that somewhere already.
std::string with_suffix(std::string_view root, std::string_view suffix);

/// The description of a solution or, without one, its number.
std::string well_name(const Solution& solution);

/// Adds a line to a list of file names, which is created if need be, unless the name is in it.
void add_name_to_list_file(Messages& msg, const std::string& list_name, std::string_view name);

}  // namespace lumivo
