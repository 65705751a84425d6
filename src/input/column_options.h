#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "input/options.h"

// What ADVECTION and TRANSPORT read alike: which cells are printed and punched, and how often.
namespace lumivo {

enum class CellOutput { print, punch };

/// Reads the number of shifts from one output to the next.
Action set_frequency(int& modulus, CellOutput output);

/// A list of cells that a block gives, even an empty one.
using CellList = std::optional<std::vector<int>>;

/// Appends the cell numbers and ranges of the line.
Action append_cells(CellList& cells);

/// A flag for each of `count` cells, set for those that are listed, or for all without a list. A
/// list that is given empty selects none.
std::vector<bool> flag_cells(Reader& reader, const CellList& cells, int count, CellOutput output);

/// Reads the time of a shift, in seconds, into `target`; one below 0 is reported with the line. A
/// word that is no number leaves the target as it was.
void read_time(Reader& reader, double& target);

/// Whether a column may have that many cells; if not, that is reported.
bool check_cell_count(Reader& reader, long long count, std::string_view block);

}  // namespace lumivo
