#include "solvers/solver.h"

#include "basepkg/allot.h"

namespace kestrun {

ChangeLists solver_change_lists(WorkArray& X, const SolverShared& shared) {
  ChangeLists lists;
  lists.MAXCHANGE = X.reals(shared.LMAXCHANGE, shared.ITERMAX);
  lists.values = X.ints(shared.LMAXCHGLOC, elements_of(3, shared.ITERMAX));
  return lists;
}

}  // namespace kestrun
