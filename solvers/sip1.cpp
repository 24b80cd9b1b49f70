// Placeholder until the package lands: a model that switches SIP1 on ends at its allotment.
#include "solvers/sip1.h"

#include "io/io.h"

namespace kestrun {

SipArrays sip1_views(WorkArray&, const SipState&, const Dims&) { return {}; }
void sip1_allocate(std::int32_t&, const std::int32_t&, SipState&, SolverShared&, const Dims&, const std::int32_t&,
                   const std::int32_t& LISTUNIT) {
  io_abort(LISTUNIT, "PACKAGE SIP1 IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM");
}
void sip1_read_prepare(SipState&, SolverShared&, RealView, const std::int32_t&, const std::int32_t&) {}
void sip1_solve(GridArrays, SipArrays, ChangeLists, SipState&, SolverShared&, SolveNumbers, const Dims&,
                const std::int32_t&) {}

}  // namespace kestrun
