// The main program: the whole run of one model, from its definition to the final stop.
#pragma once

#include <cstdint>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "bcf/bcf1.h"
#include "solvers/sip1.h"
#include "solvers/sor1.h"
#include "solvers/solver.h"
#include "stress/drn1.h"
#include "stress/evt1.h"
#include "stress/ghb1.h"
#include "stress/rch1.h"
#include "stress/riv1.h"
#include "stress/wel1.h"
#include "util/work_array.h"

namespace kestrun {

// The basic package's part of the run: the model's definition, the start indices of the shared
// grid arrays and the output-control settings.
struct BasicState {
  Title TITLE{};
  Dims dims;
  std::int32_t NCELLS = 0;
  std::int32_t NPERIODS = 0;
  std::int32_t TIMEUNIT = 0;
  UnitTable IUNIT;
  std::int32_t SAVESTART = 0;
  BasicArrays starts;
  OutputCodes codes;
  std::int32_t HDOUTFLAG = 0;
  std::int32_t BUDOUTFLAG = 0;
  std::int32_t ICBCFL = 0;
};

// Times and counters of the stress-period, time-step and iteration loops.
struct Clock {
  float SIMTIME = 0.0f;
  float PERIODTIME = 0.0f;
  float DELT = 0.0f;
  float STEPMULT = 0.0f;
  std::int32_t NSTEPS = 0;
  std::int32_t PERIODNO = 0;
  std::int32_t STEPNO = 0;
  std::int32_t ITERNO = 0;
};

// Every variable that the driver holds for the whole run, grouped by package. All of them are 0
// when the run starts, and the run relies on it (ITERMAX and CONVFLAG stay 0 without a solver,
// HEADUNIT and DDNUNIT without an output-control file).
struct RunState {
  // Fixed before anything else.
  std::int32_t XSIZE = 0;
  std::int32_t BASUNIT = 0;
  std::int32_t LISTUNIT = 0;
  std::int32_t XNEXT = 0;

  BasicState BAS;
  Clock clock;
  BudgetTable budget;
  BcfState BCF;
  ListState WEL;
  ListState DRN;
  Rch1State RCH;
  Evt1State EVT;
  ListState RIV;
  ListState GHB;
  SolverShared SOLVER;
  SipState SIP;
  SorState SOR;
};

// Views of every array of the run, made once the capacity test has shown that all lie in X.
struct RunArrays {
  GridArrays grid;
  BcfArrays bcf;
  StressList WELLLIST;
  StressList DRAINLIST;
  Rch1Arrays rch;
  Evt1Arrays evt;
  StressList RIVERLIST;
  StressList BOUNDLIST;
  SipArrays sip;
  SorArrays sor;
};

// Runs the model whose files the I/O layer's command-line arguments name, with a work array of
// XSIZE elements. Every run ends through the stop or a fatal report of the I/O layer.
[[noreturn]] void kestrun_main(std::int32_t XSIZE);

}  // namespace kestrun
