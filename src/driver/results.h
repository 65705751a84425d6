#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reaction/reactor.h"

// The result of a simulation in the shape that R receives, but in plain C++, so that it can be
// built without calling R and handed over without running any destructor.
namespace lumivo {

// An element without a value is R's NA.
using Numbers = std::vector<std::optional<double>>;
using Texts = std::vector<std::optional<std::string>>;

struct ResultVector {
  std::string_view name;
  std::variant<Numbers, Texts, int> values;
};

/// Named parallel vectors. A table without any is R's NULL.
using ResultTable = std::vector<ResultVector>;

struct ResultPart {
  std::string_view name;
  std::variant<ResultTable, std::vector<double>> content;
};

using Result = std::vector<ResultPart>;

/// The parts that the caller has switched on.
struct ResultRequest {
  bool kin = false;
  bool elements = false;
  bool desc = false;
  bool species = false;
  bool pphases = false;
  bool si = false;
  bool punch = false;
  int punch_dim = 0;
  double not_punched = 0;  // fills the elements of "punch" that no value reaches
  std::function<void(std::string_view)> console = [](std::string_view) {};
};

/// The result of the simulation that has just ended: its last calculation.
Result R_do_out(Reactor& reactor, const ResultRequest& request);

/// Answers the result of each simulation of a run. A result is built before scratch calculations
/// replace the solved state of the last calculation, and answered again when a later simulation has
/// calculated nothing but has released that state, as new database definitions do.
class ResultKeeper {
 public:
  ResultKeeper(Reactor& reactor, ResultRequest request);
  ResultKeeper(const ResultKeeper&) = delete;
  ResultKeeper& operator=(const ResultKeeper&) = delete;
  ~ResultKeeper();

  /// As `R_do_out`; the result lasts until the next call.
  const Result& result();

 private:
  struct Kept {
    int calculation;  // its number among those remembered
    Result result;
  };

  void keep();

  Reactor& reactor_;
  ResultRequest request_;
  std::optional<Kept> kept_;
};

}  // namespace lumivo
