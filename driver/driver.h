// The main program: the whole run of one model, from its definition to the final stop.
#pragma once

#include <cstdint>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "util/work_array.h"

namespace kestrun {

// Every variable that the driver holds for the whole run. All of them are 0 when the run
// starts, and the run relies on it (ITERMAX and CONVFLAG stay 0 without a solver, HEADUNIT and
// DDNUNIT without an output-control file).
struct RunState {
  // Fixed before anything else.
  std::int32_t XSIZE = 0;
  std::int32_t BASUNIT = 0;
  std::int32_t LISTUNIT = 0;

  std::int32_t XNEXT = 0;
  BasicArrays basic;  // start indices of the shared grid arrays

  Title TITLE{};
  Dims dims;
  std::int32_t NCELLS = 0;
  std::int32_t NPERIODS = 0;
  std::int32_t TIMEUNIT = 0;
  UnitTable IUNIT;
  std::int32_t SAVESTART = 0;

  // Time and counters.
  float SIMTIME = 0.0f;
  float PERIODTIME = 0.0f;
  float DELT = 0.0f;
  float STEPMULT = 0.0f;
  std::int32_t NSTEPS = 0;
  std::int32_t PERIODNO = 0;
  std::int32_t STEPNO = 0;
  std::int32_t ITERNO = 0;
  std::int32_t ITERMAX = 0;
  std::int32_t CONVFLAG = 0;

  // Output control.
  OutputCodes codes;
  std::int32_t HDOUTFLAG = 0;
  std::int32_t BUDOUTFLAG = 0;
  std::int32_t ICBCFL = 0;

  BudgetTable budget;

  // Scalars of the other packages, which the driver holds for them.
  std::int32_t STEADY = 0, BCFCBU = 0;
  std::int32_t MXWELL = 0, NWELLS = 0, WELCBU = 0;
  std::int32_t MXDRN = 0, NDRAIN = 0, DRNCBU = 0;
  std::int32_t RCHOPT = 0, RCHCBU = 0;
  std::int32_t EVTOPT = 0, EVTCBU = 0;
  std::int32_t MXRIVR = 0, NRIVER = 0, RIVCBU = 0;
  std::int32_t MXBND = 0, NBOUND = 0, GHBCBU = 0;
  std::int32_t NITPARM = 0;
  float ACCPARM = 0.0f, CLOSECRIT = 0.0f;
  std::int32_t CALCPARM = 0, SIPPRINT = 0, SORPRINT = 0, NSLICEEQ = 0, NBANDW = 0;
};

// Runs the model whose files the I/O layer's command-line arguments name, with a work array of
// XSIZE elements. Every run ends through the stop or a fatal report of the I/O layer.
[[noreturn]] void kestrun_main(std::int32_t XSIZE);

}  // namespace kestrun
