#pragma once

namespace lumivo {

/// What the Pitzer and SIT models keep between evaluations.
struct BrineWork {};

}  // namespace lumivo
