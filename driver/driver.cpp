/*
 * Runs one model from its definition to the stop, calling the functions of the packages that are
 * switched on, phase by phase. Once per run it defines the model, shares out one work array, makes
 * views of the pieces and reads the fixed data. Nested loops over periods, steps and iterations
 * then read stresses, form and solve the equations, and print the results. The phases hand their
 * results on through one RunState and one RunArrays, so a phase moved ahead of another may find
 * sizes, views or flags not yet set.
 */
#include "driver/driver.h"


#include "io/io.h"

namespace kestrun {

namespace {

// The driver is a fixed call table: one function per phase, one guarded line per package in
// the fixed package order (BCF1, WEL1, DRN1, RCH1, EVT1, RIV1, GHB1, then SIP1 before SOR1).
// The order of the calls also fixes which unit takes which file name from the command line.

bool on(const RunState& s, Package p) { return s.BAS.IUNIT.on(p); }

// Each package takes its piece of the work array at the shared XNEXT, so the pieces follow one
// another in call order. The array itself is not touched here, which lets kestrun_main test the
// total against XSIZE afterwards.
void allot(RunState& s) {
  BasicState& B = s.BAS;
  bas1_allocate(s.XNEXT, s.XSIZE, B.starts, s.BASUNIT, B.SAVESTART, B.dims, s.LISTUNIT);
  if (on(s, Package::BCF1)) bcf1_allocate(s.XNEXT, s.XSIZE, s.BCF, B.IUNIT(Package::BCF1), B.dims, s.LISTUNIT);
  if (on(s, Package::WEL1)) wel1_allocate(s.XNEXT, s.XSIZE, s.WEL, B.IUNIT(Package::WEL1), s.LISTUNIT);
  if (on(s, Package::DRN1)) drn1_allocate(s.XNEXT, s.XSIZE, s.DRN, B.IUNIT(Package::DRN1), s.LISTUNIT);
  if (on(s, Package::RCH1)) rch1_allocate(s.XNEXT, s.XSIZE, s.RCH, B.dims, B.IUNIT(Package::RCH1), s.LISTUNIT);
  if (on(s, Package::EVT1)) evt1_allocate(s.XNEXT, s.XSIZE, s.EVT, B.dims, B.IUNIT(Package::EVT1), s.LISTUNIT);
  if (on(s, Package::RIV1)) riv1_allocate(s.XNEXT, s.XSIZE, s.RIV, B.IUNIT(Package::RIV1), s.LISTUNIT);
  if (on(s, Package::GHB1)) ghb1_allocate(s.XNEXT, s.XSIZE, s.GHB, B.IUNIT(Package::GHB1), s.LISTUNIT);
  if (on(s, Package::SIP1)) sip1_allocate(s.XNEXT, s.XSIZE, s.SIP, s.SOLVER, B.dims, B.IUNIT(Package::SIP1), s.LISTUNIT);
  if (on(s, Package::SOR1)) sor1_allocate(s.XNEXT, s.XSIZE, s.SOR, s.SOLVER, B.dims, B.IUNIT(Package::SOR1), s.LISTUNIT);
}

// Needs the start indices settled by allot. The views of a package that is off stay as
// default-constructed, so later phases must test on() before they use them.
RunArrays views(WorkArray& X, const RunState& s) {
  RunArrays v;
  v.grid = bas1_views(X, s.BAS.starts, s.BAS.dims, s.BAS.SAVESTART);
  if (on(s, Package::BCF1)) v.bcf = bcf1_views(X, s.BCF, s.BAS.dims);
  if (on(s, Package::WEL1)) v.WELLLIST = wel1_view(X, s.WEL);
  if (on(s, Package::DRN1)) v.DRAINLIST = drn1_view(X, s.DRN);
  if (on(s, Package::RCH1)) v.rch = rch1_views(X, s.RCH, s.BAS.dims);
  if (on(s, Package::EVT1)) v.evt = evt1_views(X, s.EVT, s.BAS.dims);
  if (on(s, Package::RIV1)) v.RIVERLIST = riv1_view(X, s.RIV);
  if (on(s, Package::GHB1)) v.BOUNDLIST = ghb1_view(X, s.GHB);
  if (on(s, Package::SIP1)) v.sip = sip1_views(X, s.SIP, s.BAS.dims);
  if (on(s, Package::SOR1)) v.sor = sor1_views(X, s.SOR, s.BAS.dims);
  return v;
}

// Only BCF1 and the solvers have data read once for the whole run; the stress packages read theirs
// at each period in start_period.
void read_prepare(RunState& s, RunArrays& v) {
  BasicState& B = s.BAS;
  GridArrays& g = v.grid;
  bas1_read_prepare(g.IBOUND, g.HEADCUR, g.HEADSTART, g.HEADPREV, B.SAVESTART, s.BASUNIT, B.TITLE, B.dims, B.NCELLS,
                    s.budget.BUDVALS, g.IOFLG, B.IUNIT(Package::OC), B.codes, s.LISTUNIT);
  if (on(s, Package::BCF1)) bcf1_read_prepare(g, v.bcf, s.BCF, B.IUNIT(Package::BCF1), B.dims, s.LISTUNIT);
  if (on(s, Package::SIP1)) sip1_read_prepare(s.SIP, s.SOLVER, v.sip.ITERPARM, B.IUNIT(Package::SIP1), s.LISTUNIT);
  if (on(s, Package::SOR1)) sor1_read_prepare(s.SOR, s.SOLVER, B.IUNIT(Package::SOR1), s.LISTUNIT);
}

void start_period(RunState& s, RunArrays& v) {
  Clock& c = s.clock;
  const BasicState& B = s.BAS;
  const GridArrays& g = v.grid;
  // Comes before the step loop is set up, because kestrun_main takes NSTEPS for the new period as
  // soon as start_period returns.
  bas1_stress(c.NSTEPS, c.DELT, c.STEPMULT, c.PERIODTIME, c.PERIODNO, s.BASUNIT, s.LISTUNIT);
  if (on(s, Package::WEL1)) wel1_read_prepare(v.WELLLIST, s.WEL, B.dims, B.IUNIT(Package::WEL1), s.LISTUNIT);
  if (on(s, Package::DRN1)) drn1_read_prepare(v.DRAINLIST, s.DRN, B.dims, B.IUNIT(Package::DRN1), s.LISTUNIT);
  if (on(s, Package::RCH1)) rch1_read_prepare(s.RCH, v.rch, g.DELR, g.DELC, B.dims, B.IUNIT(Package::RCH1), s.LISTUNIT);
  if (on(s, Package::EVT1)) evt1_read_prepare(s.EVT, v.evt, g.DELR, g.DELC, B.dims, B.IUNIT(Package::EVT1), s.LISTUNIT);
  if (on(s, Package::RIV1)) riv1_read_prepare(v.RIVERLIST, s.RIV, B.dims, B.IUNIT(Package::RIV1), s.LISTUNIT);
  if (on(s, Package::GHB1)) ghb1_read_prepare(v.BOUNDLIST, s.GHB, B.dims, B.IUNIT(Package::GHB1), s.LISTUNIT);
}

// One iteration: the equations are formed afresh, then each solver on performs one iteration
// and sets CONVFLAG.
void formulate_and_solve(RunState& s, RunArrays& v, WorkArray& X) {
  const Clock& c = s.clock;
  const Dims& dims = s.BAS.dims;
  GridArrays& g = v.grid;
  // Starts DIAGCOEF and RHS anew, so it has to precede the packages, which put their terms into
  // the same two arrays.
  bas1_formulate(g.DIAGCOEF, g.RHS);
  if (on(s, Package::BCF1))
    bcf1_formulate(g, v.bcf, s.BCF, c.DELT, {c.ITERNO, c.STEPNO, c.PERIODNO}, dims, s.LISTUNIT);
  if (on(s, Package::WEL1)) wel1_formulate(s.WEL, v.WELLLIST, g.RHS, g.IBOUND);
  // DRN1, EVT1 and RIV1 take the current heads, so their terms can change from one iteration to
  // the next; this is why the equations are formed inside the iteration loop.
  if (on(s, Package::DRN1)) drn1_formulate(s.DRN, v.DRAINLIST, g.HEADCUR, g.DIAGCOEF, g.RHS, g.IBOUND);
  if (on(s, Package::RCH1)) rch1_formulate(s.RCH, v.rch, g.RHS, g.IBOUND, dims);
  if (on(s, Package::EVT1)) evt1_formulate(s.EVT, v.evt, g.RHS, g.DIAGCOEF, g.IBOUND, g.HEADCUR, dims);
  if (on(s, Package::RIV1)) riv1_formulate(s.RIV, v.RIVERLIST, g.HEADCUR, g.DIAGCOEF, g.RHS, g.IBOUND);
  if (on(s, Package::GHB1)) ghb1_formulate(s.GHB, v.BOUNDLIST, g.DIAGCOEF, g.RHS, g.IBOUND);
  // The change lists are taken where the shared start indices stand at the solve.
  const SolveNumbers n{c.ITERNO, c.STEPNO, c.PERIODNO, c.NSTEPS};
  // The solvers need the complete equations and so come last. With both on, they share SOLVER, and
  // the CONVFLAG set by SOR1 is the one the iteration loop sees.
  if (on(s, Package::SIP1))
    sip1_solve(g, v.sip, solver_change_lists(X, s.SOLVER), s.SIP, s.SOLVER, n, dims, s.LISTUNIT);
  if (on(s, Package::SOR1))
    sor1_solve(g, v.sor, solver_change_lists(X, s.SOLVER), s.SOR, s.SOLVER, n, dims, s.LISTUNIT);
}

void budgets(RunState& s, RunArrays& v) {
  const Clock& c = s.clock;
  // Goes back to the first place of the budget table, so that this step's entries do not follow on
  // from those of the step before.
  s.budget.BUDNEXT = 1;
  BudgetStep step{s.budget, v.grid.BUFF, s.BAS.dims, c.DELT, c.STEPNO, c.PERIODNO, s.BAS.ICBCFL, s.LISTUNIT};
  if (on(s, Package::BCF1)) bcf1_budget(step, v.grid, v.bcf, s.BCF);
  if (on(s, Package::WEL1)) wel1_budget(step, s.WEL, v.WELLLIST, v.grid.IBOUND);
  if (on(s, Package::DRN1)) drn1_budget(step, s.DRN, v.DRAINLIST, v.grid.HEADCUR, v.grid.IBOUND);
  if (on(s, Package::RCH1)) rch1_budget(step, s.RCH, v.rch, v.grid.IBOUND);
  if (on(s, Package::EVT1)) evt1_budget(step, s.EVT, v.evt, v.grid.IBOUND, v.grid.HEADCUR);
  if (on(s, Package::RIV1)) riv1_budget(step, s.RIV, v.RIVERLIST, v.grid.IBOUND, v.grid.HEADCUR);
  if (on(s, Package::GHB1)) ghb1_budget(step, s.GHB, v.BOUNDLIST, v.grid.HEADCUR, v.grid.IBOUND);
}

// Takes the budget table and the output flags, so it must follow both bas1_output_control and
// budgets in the same step.
void output(RunState& s, RunArrays& v) {
  const Clock& c = s.clock;
  BasicState& B = s.BAS;
  GridArrays& g = v.grid;
  bas1_output(g.HEADCUR, g.HEADSTART, B.SAVESTART, g.BUFF, g.IOFLG, s.budget, g.IBOUND, c.STEPNO, c.PERIODNO, c.DELT,
              c.PERIODTIME, c.SIMTIME, B.TIMEUNIT, B.dims, s.SOLVER.CONVFLAG, B.HDOUTFLAG, B.BUDOUTFLAG, B.codes,
              s.LISTUNIT);
}

}  // namespace

void kestrun_main(std::int32_t XSIZE) {
  RunState s;
  s.XSIZE = XSIZE;
  s.BASUNIT = 1;
  s.LISTUNIT = 4;
  // The work array has static storage: a run that an arithmetic fault ends leaves kestrun_main
  // without unwinding it, and the array must still be owned, not lost. Each run starts it anew, zero
  // in every element.
  static WorkArray X(0);
  X = WorkArray(s.XSIZE);

  BasicState& B = s.BAS;
  Clock& c = s.clock;
  // Every later phase asks IUNIT through on(), and the allocations need dims, so the definition is
  // read before all of them.
  bas1_define(s.XNEXT, B.TITLE, B.NPERIODS, B.TIMEUNIT, c.SIMTIME, B.dims, B.NCELLS, s.BASUNIT, s.LISTUNIT, B.IUNIT);
  allot(s);
  // XNEXT counts from 1 and names the next free element: with XSIZE 50000, an XNEXT of 50001 just
  // fits and 50002 stops the run. Widening to 64 bits first keeps the subtraction from
  // overflowing.
  if (std::int64_t{s.XNEXT} - 1 > s.XSIZE) io_stop();

  RunArrays v = views(X, s);
  read_prepare(s, v);

  const std::int32_t periods = B.NPERIODS;
  for (c.PERIODNO = 1; c.PERIODNO <= periods; ++c.PERIODNO) {
    start_period(s, v);
    const std::int32_t steps = c.NSTEPS;
    for (c.STEPNO = 1; c.STEPNO <= steps; ++c.STEPNO) {
      bas1_advance(c.DELT, c.STEPMULT, c.SIMTIME, c.PERIODTIME, v.grid.HEADCUR, v.grid.HEADPREV, c.STEPNO, B.dims);
      // ITERNO stays at ITERMAX when the iterations run out without convergence.
      const std::int32_t iterations = s.SOLVER.ITERMAX;
      // Without a solver ITERMAX is 0, so the body is skipped, CONVFLAG stays 0 and the run ends
      // after the first step's output. With ITERMAX 50 and no convergence, the break leaves ITERNO
      // at 50, not 51.
      for (c.ITERNO = 1; c.ITERNO <= iterations; ++c.ITERNO) {
        formulate_and_solve(s, v, X);
        if (s.SOLVER.CONVFLAG == 1 || c.ITERNO == iterations) break;
      }
      // Precedes budgets, which passes ICBCFL on to the packages, and output, which uses the two
      // print flags.
      bas1_output_control(c.NSTEPS, c.STEPNO, s.SOLVER.CONVFLAG, v.grid.IOFLG, B.dims.NLAYERS, B.BUDOUTFLAG,
                          B.ICBCFL, B.HDOUTFLAG, B.IUNIT(Package::OC), s.LISTUNIT);
      budgets(s, v);
      output(s, v);
      // Tested only after the output, so the results of a step that did not converge are still
      // reported before the run stops.
      if (s.SOLVER.CONVFLAG == 0) io_stop();
    }
  }
  io_stop();
}

}  // namespace kestrun
