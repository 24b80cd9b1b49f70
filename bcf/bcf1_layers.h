// What the routines of the block-centered flow package share: the meaning of the aquifer types,
// the special heads, and the run ends on input that the package cannot compute with.
#pragma once

#include <cstdint>
#include <string>

#include "util/real32.h"

namespace kestrun {

// Layers of type 1 and 3 have a conductivity and a bottom (they are counted by KBOT); layers of
// type 2 and 3 have a top and a secondary storage coefficient (counted by KTOP). Every other
// code, negative ones included, behaves like type 0.
inline bool has_bottom(std::int32_t type) { return type == 1 || type == 3; }
inline bool has_top(std::int32_t type) { return type == 2 || type == 3; }

// The head of a cell that went dry: the 32-bit real 1.0E30 widened to 64 bits.
inline constexpr double kDryHead = static_cast<double>(1.0E30f);
// The head of a cell that no conductance reaches: the 32-bit real 888.88 widened to 64 bits.
inline constexpr double kRemovedHead = static_cast<double>(888.88f);

// A head narrowed to 32 bits for a comparison with 32-bit data.
inline float head32(double head) { return to_real32(head); }

// Ends the run when DELT is 0 at a point where the package would divide by it; `what` names
// what cannot be formed.
void bcf1_require_step_length(float DELT, const char* what, std::int32_t STEPNO, std::int32_t PERIODNO,
                              std::int32_t LISTUNIT);

}  // namespace kestrun
