// Placeholder until the package lands: a model that switches BCF1 on ends at its allotment.
#include "bcf/bcf1.h"

#include "io/io.h"

namespace kestrun {

BcfArrays bcf1_views(WorkArray&, const BcfState&, const Dims&) { return {}; }
void bcf1_allocate(std::int32_t&, const std::int32_t&, BcfState&, const std::int32_t&, const Dims&,
                   const std::int32_t& LISTUNIT) {
  io_abort(LISTUNIT, "PACKAGE BCF1 IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM");
}
void bcf1_read_prepare(GridArrays, BcfArrays, const BcfState&, const std::int32_t&, const Dims&, const std::int32_t&) {}
void bcf1_formulate(GridArrays, BcfArrays, const BcfState&, const float&, IterationNumbers, const Dims&,
                    const std::int32_t&) {}
void bcf1_budget(BudgetStep&, GridArrays, BcfArrays, const BcfState&) {}

}  // namespace kestrun
