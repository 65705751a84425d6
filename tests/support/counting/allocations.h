#pragma once

namespace lumivo::testing {

/// How many times this program has asked for memory so far. Only the programs built with
/// counting/allocations.cpp count; it replaces every form of the allocation operators that a
/// release of another form may meet.
long long allocations_so_far();

}  // namespace lumivo::testing
