#include "driver/driver.h"

#include <string>

#include "io/io.h"

namespace kestrun {

namespace {

// A package is on when its element of the unit table is greater than 0.
bool active(const UnitTable& IUNIT, std::int32_t element) { return IUNIT(element) > 0; }

// The packages that take part through the unit table, in allotment order, with their elements.
struct PackageSlot {
  const char* tag;
  std::int32_t element;
};
constexpr PackageSlot ALLOTMENT_ORDER[] = {
    {"BCF1", 1}, {"WEL1", 2}, {"DRN1", 3}, {"RCH1", 8}, {"EVT1", 5},
    {"RIV1", 4}, {"GHB1", 7}, {"SIP1", 9}, {"SOR1", 11},
};

// Views of the shared grid arrays at their start indices, made once the capacity test has
// shown that every array lies inside X.
struct BasicViews {
  Grid<double> HEADCUR;
  Grid<float> HEADPREV;
  Grid<std::int32_t> IBOUND;
  RealView DIAGCOEF;
  RealView RHS;
  OutputFlags IOFLG;
  Grid<float> BUFF;
  Grid<float> HEADSTART;
};

BasicViews basic_views(WorkArray& X, const RunState& s) {
  const std::int64_t n = grid_cells(s.dims);
  const std::int32_t NCOLS = s.dims.NCOLS, NROWS = s.dims.NROWS;
  const BasicArrays& L = s.basic;
  BasicViews v;
  v.HEADCUR = Grid<double>(X.doubles(L.LHEADCUR, n), NCOLS, NROWS);
  v.HEADPREV = Grid<float>(X.reals(L.LHEADPREV, n), NCOLS, NROWS);
  v.IBOUND = Grid<std::int32_t>(X.ints(L.LIBOUND, n), NCOLS, NROWS);
  v.DIAGCOEF = X.reals(L.LDIAGCOEF, n);
  v.RHS = X.reals(L.LRHS, n);
  v.IOFLG = OutputFlags(X.ints(L.LIOFLG, elements_of(4, s.dims.NLAYERS)), s.dims.NLAYERS);
  v.BUFF = Grid<float>(X.reals(L.LBUFF, n), NCOLS, NROWS);
  // Without kept starting heads HEADSTART takes no room and holds no value.
  v.HEADSTART = Grid<float>(X.reals(L.LHEADSTART, s.SAVESTART != 0 ? n : 0), NCOLS, NROWS);
  return v;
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

  bas1_define(s.XNEXT, s.TITLE, s.NPERIODS, s.TIMEUNIT, s.SIMTIME, s.dims, s.NCELLS, s.BASUNIT, s.LISTUNIT, s.IUNIT);
  bas1_allocate(s.XNEXT, s.XSIZE, s.basic, s.BASUNIT, s.SAVESTART, s.dims, s.LISTUNIT);
  // This build holds the basic package and output control only.
  for (const PackageSlot& slot : ALLOTMENT_ORDER)
    if (active(s.IUNIT, slot.element))
      io_abort(s.LISTUNIT, std::string("PACKAGE ") + slot.tag + " IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM");

  if (std::int64_t{s.XNEXT} - 1 > s.XSIZE) io_stop();

  BasicViews a = basic_views(X, s);
  const std::int32_t& OCUNIT = s.IUNIT(12);
  bas1_read_prepare(a.IBOUND, a.HEADCUR, a.HEADSTART, a.HEADPREV, s.SAVESTART, s.BASUNIT, s.TITLE, s.dims, s.NCELLS,
                    s.budget.BUDVALS, a.IOFLG, OCUNIT, s.codes, s.LISTUNIT);
  // Time-invariant data of the other packages, when on: BCF1 (element 1), SIP1 (9), SOR1 (11).

  const std::int32_t periods = s.NPERIODS;
  for (s.PERIODNO = 1; s.PERIODNO <= periods; ++s.PERIODNO) {
    bas1_stress(s.NSTEPS, s.DELT, s.STEPMULT, s.PERIODTIME, s.PERIODNO, s.BASUNIT, s.LISTUNIT);
    // Stress data of the period, when on: WEL1 (2), DRN1 (3), RCH1 (8), EVT1 (5), RIV1 (4), GHB1 (7).

    const std::int32_t steps = s.NSTEPS;
    for (s.STEPNO = 1; s.STEPNO <= steps; ++s.STEPNO) {
      bas1_advance(s.DELT, s.STEPMULT, s.SIMTIME, s.PERIODTIME, a.HEADCUR, a.HEADPREV, s.STEPNO, s.dims);

      // ITERNO stays at ITERMAX when the iterations run out without convergence.
      const std::int32_t iterations = s.ITERMAX;
      for (s.ITERNO = 1; s.ITERNO <= iterations; ++s.ITERNO) {
        bas1_formulate(a.DIAGCOEF, a.RHS, s.NCELLS);
        // Then, when on: BCF1, WEL1, DRN1, RCH1, EVT1, RIV1, GHB1 formulate; SIP1, then SOR1 solve
        // and set CONVFLAG.
        if (s.CONVFLAG == 1 || s.ITERNO == iterations) break;
      }

      bas1_output_control(s.NSTEPS, s.STEPNO, s.CONVFLAG, a.IOFLG, s.dims.NLAYERS, s.BUDOUTFLAG, s.ICBCFL,
                          s.HDOUTFLAG, OCUNIT, s.LISTUNIT);
      s.budget.BUDNEXT = 1;
      // Budget entries, when on, in this order: BCF1, WEL1, DRN1, RCH1, EVT1, RIV1, GHB1.
      bas1_output(a.HEADCUR, a.HEADSTART, s.SAVESTART, a.BUFF, a.IOFLG, s.budget, a.IBOUND, s.STEPNO, s.PERIODNO,
                  s.DELT, s.PERIODTIME, s.SIMTIME, s.TIMEUNIT, s.dims, s.CONVFLAG, s.HDOUTFLAG, s.BUDOUTFLAG,
                  s.codes, s.LISTUNIT);
      if (s.CONVFLAG == 0) io_stop();
    }
  }
  io_stop();
}

}  // namespace kestrun
