/*
 * Keeps the per-iteration record of largest head changes and derives convergence and reporting
 * from it. The lists are sized from ITERMAX when allotted and viewed again later by the same
 * count, so ITERMAX must hold the same value at both points. After each iteration
 * solver_end_iteration must run before solver_summary, which reads the CONVFLAG it sets.
 */
#include "solvers/solver.h"

#include <algorithm>

#include "io/io.h"

namespace kestrun {

namespace {

// Iterations that the change lists hold: none for a negative ITERMAX.
std::int32_t listed_iterations(const SolverShared& shared) { return std::max(shared.ITERMAX, std::int32_t{0}); }

}  // namespace

void solver_allot_change_lists(Allotment& allot, SolverShared& shared) {
  const std::int32_t n = listed_iterations(shared);
  shared.LMAXCHANGE = allot.take(n);
  // An ITERMAX of 50 takes 50 elements for the changes and 150 for their cells.
  shared.LMAXCHGLOC = allot.take(elements_of(3, n));
}

ChangeLists solver_change_lists(WorkArray& X, const SolverShared& shared) {
  const std::int32_t n = listed_iterations(shared);
  ChangeLists lists;
  lists.MAXCHANGE = X.reals(shared.LMAXCHANGE, n);
  lists.values = X.ints(shared.LMAXCHGLOC, elements_of(3, n));
  return lists;
}

void solver_default_accparm(SolverShared& shared) {
  // Runs before solver_print_controls in SIP1's reading phase, so the report shows the value in
  // force.
  if (shared.ACCPARM == 0.0f) shared.ACCPARM = 1.0f;
}

void solver_print_controls(const SolverShared& shared, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT, FMT("('0',47X,'MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =',I9)"), {item(shared.ITERMAX)});
  io_write_formatted(LISTUNIT, FMT("(' ',63X,'ACCELERATION PARAMETER =',G15.5)"), {item(shared.ACCPARM)});
  io_write_formatted(LISTUNIT, FMT("(' ',52X,'HEAD CHANGE CRITERION FOR CLOSURE =',E15.5)"),
                     {item(shared.CLOSECRIT)});
}

void solver_end_iteration(const LargestChange& largest, ChangeLists changes, SolverShared& shared,
                          std::int32_t ITERNO) {
  changes.MAXCHANGE(ITERNO) = largest.CHGSIGNED;
  changes.MAXCHGLOC(1, ITERNO) = largest.layer;
  changes.MAXCHGLOC(2, ITERNO) = largest.row;
  changes.MAXCHGLOC(3, ITERNO) = largest.column;
  // CHGMAX is already a magnitude; the signed change goes only to the list.
  shared.CONVFLAG = largest.CHGMAX <= shared.CLOSECRIT ? 1 : 0;
}

bool solver_summary(const SolverShared& shared, SolveNumbers n, std::int32_t print_interval,
                    const std::int32_t& LISTUNIT) {
  // The last allowed iteration passes even with CONVFLAG 0, which then makes the table due. With
  // NSTEPS 12 and an interval of 5, converged steps 5, 10 and 12 print it.
  if (shared.CONVFLAG == 0 && n.ITERNO != shared.ITERMAX) return false;
  if (n.STEPNO == 1) io_write_formatted(LISTUNIT, FMT("('0')"));
  io_write_formatted(LISTUNIT, FMT("(1X,I5,' ITERATIONS FOR TIME STEP',I4,' IN STRESS PERIOD',I3)"),
                     {item(n.ITERNO), item(n.STEPNO), item(n.PERIODNO)});
  // The reading phase has made the interval at least 1.
  return shared.CONVFLAG == 0 || n.STEPNO == n.NSTEPS || (print_interval > 0 && n.STEPNO % print_interval == 0);
}

std::vector<Item> solver_change_items(ChangeLists changes, std::int32_t ITERNO) {
  std::vector<Item> items;
  // Two items per iteration; a negative ITERNO is raised to 0 before the cast, which would
  // otherwise give a huge size.
  items.reserve(2 * static_cast<std::size_t>(std::max(ITERNO, std::int32_t{0})));
  for (std::int32_t n = 1; n <= ITERNO; ++n) {
    items.push_back(changes.MAXCHANGE.as_item(n, 1));
    // Iteration 4 starts at element 10 and covers 10 to 12, the layout MAXCHGLOC writes.
    items.push_back(changes.values.as_item(3 * (static_cast<std::int64_t>(n) - 1) + 1, 3));
  }
  return items;
}

void solver_print_change_table(const Format& heading, const Format& entries, ChangeLists changes,
                               std::int32_t ITERNO, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT, heading);
  const std::vector<Item> items = solver_change_items(changes, ITERNO);
  // SIP1's format puts five iterations on a line, so twelve fill lines of 5, 5 and 2.
  io_write_formatted(LISTUNIT, entries, items);
  io_write_formatted(LISTUNIT, FMT("('0')"));
}

// Expects grid numbers: a sweep maps its counters through layer_of and row_of first, since they
// run backwards on even iterations.
std::string solver_cell_text(std::int32_t layer, std::int32_t row, std::int32_t column) {
  return "LAYER " + std::to_string(layer) + ", ROW " + std::to_string(row) + ", COLUMN " + std::to_string(column);
}


}  // namespace kestrun
