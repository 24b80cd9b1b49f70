// What the two solution packages share: the controls of the iteration, the lists of the largest
// head change of every iteration, the convergence flag, and the lines and table of the report at
// the end of a time step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basepkg/allot.h"
#include "io/format.h"
#include "io/item.h"
#include "util/work_array.h"

namespace kestrun {

// The shared solver variables, held by the driver. When both packages are on, the values that
// SOR1 reads last are in force, and LMAXCHANGE and LMAXCHGLOC keep SOR1's start indices.
struct SolverShared {
  std::int32_t ITERMAX = 0;
  float ACCPARM = 0.0f;
  float CLOSECRIT = 0.0f;
  std::int32_t LMAXCHANGE = 0;
  std::int32_t LMAXCHGLOC = 0;
  std::int32_t CONVFLAG = 0;
};

// MAXCHANGE(n): the signed head change of largest magnitude in iteration n; its cell's layer,
// row and column are MAXCHGLOC(1, n), (2, n) and (3, n), elements 3n - 2 to 3n.
struct ChangeLists {
  RealView MAXCHANGE;
  IntView values;  // MAXCHGLOC, 3 x ITERMAX
  IntView::Ref MAXCHGLOC(std::int32_t c, std::int32_t n) { return values(3 * (static_cast<std::int64_t>(n) - 1) + c); }
  std::int32_t MAXCHGLOC(std::int32_t c, std::int32_t n) const {
    return values(3 * (static_cast<std::int64_t>(n) - 1) + c);
  }
};

// Allots MAXCHANGE (ITERMAX elements) and MAXCHGLOC (3 x ITERMAX) and sets LMAXCHANGE and
// LMAXCHGLOC. A negative ITERMAX runs no iteration; its lists take no element, so that XNEXT
// never falls back over arrays already allotted.
void solver_allot_change_lists(Allotment& allot, SolverShared& shared);

// The change lists at the shared start indices as they stand.
ChangeLists solver_change_lists(WorkArray& X, const SolverShared& shared);

// An ACCPARM of exactly 0.0 as read is used as 1.0.
void solver_default_accparm(SolverShared& shared);

// The three control lines that both reading phases print after their heading: the iteration
// limit, the acceleration parameter and the closure criterion.
void solver_print_controls(const SolverShared& shared, const std::int32_t& LISTUNIT);

// The counters that a solve reads: the iteration, the time step and its period, and the
// period's number of steps.
struct SolveNumbers {
  std::int32_t ITERNO;
  std::int32_t STEPNO;
  std::int32_t PERIODNO;
  std::int32_t NSTEPS;
};

// The change of largest magnitude met so far in one iteration and its cell; all 0 at the start.
struct LargestChange {
  float CHGMAX = 0.0f;
  float CHGSIGNED = 0.0f;
  std::int32_t layer = 0;
  std::int32_t row = 0;
  std::int32_t column = 0;
};

// The end of an iteration: entry ITERNO of the change lists takes the recorded change and its
// cell, and CONVFLAG is 1 when CHGMAX is within CLOSECRIT (compared as 32-bit reals; equality
// converges), else 0.
void solver_end_iteration(const LargestChange& largest, ChangeLists changes, SolverShared& shared,
                          std::int32_t ITERNO);

// The summary line of an iteration that converged or was the last allowed one, preceded by a
// line "0" in the first time step of a stress period; nothing in any other iteration. Returns
// true when the head-change table is due as well: the step did not converge, it is the period's
// last, or its number is a multiple of the print-out interval.
bool solver_summary(const SolverShared& shared, SolveNumbers n, std::int32_t print_interval,
                    const std::int32_t& LISTUNIT);

// The items of the head-change table for iterations 1 to ITERNO, in one statement: each
// iteration's change followed by its layer, row and column.
std::vector<Item> solver_change_items(ChangeLists changes, std::int32_t ITERNO);

// The head-change table of iterations 1 to ITERNO: the package's heading, its entries in one
// statement (the format's inner group taken again for each further line), then a line "0".
void solver_print_change_table(const Format& heading, const Format& entries, ChangeLists changes,
                               std::int32_t ITERNO, const std::int32_t& LISTUNIT);

// A cell as a message names it: "LAYER k, ROW i, COLUMN j".
std::string solver_cell_text(std::int32_t layer, std::int32_t row, std::int32_t column);

}  // namespace kestrun
