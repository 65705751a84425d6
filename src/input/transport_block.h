#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/reader.h"

namespace lumivo {

constexpr std::string_view DEFAULT_DUMP_FILE = "quovex.dmp";

/// What a TRANSPORT block holds beside the settings that go straight into the column.
struct TransportBlock {
  int former_cells = 0;  // 0 in the first block of a run
  std::vector<double> lengths;
  std::vector<double> dispersivities;
  std::vector<double> porosities;  // row by row, after those of -multi_d
  // A list that is given empty selects no cell.
  std::optional<std::vector<int>> print_cells;
  std::optional<std::vector<int>> punch_cells;
  std::string dump_file{DEFAULT_DUMP_FILE};
};

/// Lays out the cells, checks the settings against each other and opens the dump file.
void finish_transport_block(Reader& reader, const TransportBlock& block);

}  // namespace lumivo
