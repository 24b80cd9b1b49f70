// Boundary array and starting heads, stress periods, time steps and iterations.
#include <cfloat>
#include <cmath>
#include <string>

#include "basepkg/bas1.h"
#include "util/real32.h"
#include "io/io.h"
#include "io/trap_hold.h"
#include "util/util.h"

namespace kestrun {

// Reads the boundary codes and starting heads, then sets up each stress period, each time step and
// the cleared equation terms. Once the arrays are ready, bas1_stress reads a period's data and
// gets its first DELT from bas1_first_step_length. bas1_advance then lengthens DELT, moves the
// clocks and copies the current heads into HEADPREV. DELT and PERIODTIME carry state between these
// calls, so bas1_stress must run before the period's first bas1_advance. Heads are solved in 64
// bits in HEADCUR, while HEADPREV and HEADSTART hold 32-bit copies.
void bas1_read_prepare(Grid<std::int32_t> IBOUND, Grid<double> HEADCUR, Grid<float> HEADSTART,
                       Grid<float> HEADPREV, const std::int32_t& SAVESTART, const std::int32_t& BASUNIT,
                       const Title& TITLE, const Dims& dims, const std::int32_t& NCELLS,
                       BudgetValues& BUDVALS, OutputFlags IOFLG, const std::int32_t& OCUNIT,
                       OutputCodes& codes, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT, FMT("('1',32A4)"), {chars(TITLE.data(), 4, 32)});

  // The reads from BASUNIT follow the order of the input: boundary codes of all layers, the
  // no-flow head, then the initial heads. Reordering them would assign data to the wrong array.
  for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
    IntView layer = IBOUND.layer(K);
    util_read_int_2d(layer, "          BOUNDARY ARRAY", dims.NROWS, dims.NCOLS, K, BASUNIT, LISTUNIT);
  }

  float HINACTIVE = 0.0f;
  io_read_formatted(BASUNIT, FMT("(F10.0)"), {item(HINACTIVE)});
  io_write_formatted(LISTUNIT,
                     FMT("('0','AQUIFER HEAD WILL BE SET TO ',1P,G11.5,' AT ALL NO-FLOW NODES (IBOUND=0).')"),
                     {item(HINACTIVE)});

  for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
    RealView layer = HEADPREV.layer(K);
    util_read_real_2d(layer, "            INITIAL HEAD", dims.NROWS, dims.NCOLS, K, BASUNIT, LISTUNIT);
  }

  // No-flow cells start at the no-flow head; HEADPREV keeps the heads as read everywhere.
  IntView ibound = IBOUND.values();
  RealView headprev = HEADPREV.values();
  DoubleView headcur = HEADCUR.values();
  for (std::int64_t cell = 1; cell <= NCELLS; ++cell)
    headcur.set(cell, ibound(cell) == 0 ? static_cast<double>(HINACTIVE) : static_cast<double>(headprev(cell)));

  // The copy comes from HEADPREV, not HEADCUR, so a no-flow cell keeps its head as read here
  // instead of HINACTIVE.
  if (SAVESTART != 0) {
    RealView headstart = HEADSTART.values();
    for (std::int64_t cell = 1; cell <= NCELLS; ++cell) headstart.set(cell, headprev(cell));
  }

  // The cumulative volumes grow from step to step, so they are zeroed once here, before the first
  // step.
  BUDVALS.clear();
  bas1_output_control_setup(dims.NLAYERS, SAVESTART, IOFLG, OCUNIT, LISTUNIT, codes);
}

FirstStepLength bas1_first_step_length(const float& PERIODLEN, const std::int32_t& NSTEPS, const float& STEPMULT) {
  if (NSTEPS == 0) return {FirstStepLength::Outcome::NoSteps, 0.0f};

  // The arithmetic runs with the floating-point traps held, so that an overflow or a
  // division by zero gives its IEEE result and the tests below decide. The operands pass
  // through volatile storage so that no operation moves out of the held region.
  long double power_value = 1.0L;
  long double result_value = 0.0L;
  {
    TrapHold held;
    volatile long double length = PERIODLEN;
    volatile long double steps = NSTEPS;
    volatile long double multiplier = STEPMULT;
    volatile long double result = length / steps;
    volatile long double power = 1.0L;
    if (STEPMULT != 1.0f) {
      power = std::pow(static_cast<long double>(multiplier), static_cast<long double>(steps));
      // A power of 1 would make the denominator 0, for example multiplier -1 with 2 steps; the
      // quotient is then left alone and the case is reported below.
      if (power != 1.0L) result = length * (1.0L - multiplier) / (1.0L - power);
    }
    power_value = power;
    result_value = result;
  }

  constexpr long double largest = FLT_MAX;
  if (STEPMULT != 1.0f) {
    // The power needs its own test: an infinite one would turn the quotient into 0, which passes
    // the result test. The negated comparison also catches a NaN.
    if (!(std::fabs(power_value) <= largest)) return {FirstStepLength::Outcome::OutsideRange, 0.0f};
    if (power_value == 1.0L) return {FirstStepLength::Outcome::PowerIsOne, 0.0f};
  }
  if (!(std::fabs(result_value) <= largest)) return {FirstStepLength::Outcome::OutsideRange, 0.0f};
  return {FirstStepLength::Outcome::Computed, to_real32(result_value)};
}

void bas1_stress(std::int32_t& NSTEPS, float& DELT, float& STEPMULT, float& PERIODTIME,
                 const std::int32_t& PERIODNO, const std::int32_t& BASUNIT, const std::int32_t& LISTUNIT) {
  float PERIODLEN = 0.0f;
  io_read_formatted(BASUNIT, FMT("(F10.0,I10,F10.0)"), {item(PERIODLEN), item(NSTEPS), item(STEPMULT)});

  const FirstStepLength first = bas1_first_step_length(PERIODLEN, NSTEPS, STEPMULT);
  const std::string period = "STRESS PERIOD " + std::to_string(PERIODNO) + ": ";
  // The failing cases have no break and rely on io_abort not returning; otherwise control would
  // run on into the next case.
  switch (first.outcome) {
    case FirstStepLength::Outcome::Computed:
      break;
    case FirstStepLength::Outcome::NoSteps:
      io_abort(LISTUNIT, period + "TIME STEP LENGTH CANNOT BE COMPUTED WITH 0 TIME STEPS");
    case FirstStepLength::Outcome::PowerIsOne:
      io_abort(LISTUNIT, period + "TIME STEP LENGTH CANNOT BE COMPUTED: MULTIPLIER TO THE POWER NSTEPS IS 1");
    case FirstStepLength::Outcome::OutsideRange:
      io_abort(LISTUNIT, period + "TIME STEP LENGTH IS OUTSIDE THE REAL RANGE");
  }
  DELT = first.DELT;

  io_write_formatted(LISTUNIT,
                     FMT("('1',51X,'STRESS PERIOD NO.',I4,', LENGTH =',G15.7,/,52X,46('-'),/,/,52X,"
                         "'NUMBER OF TIME STEPS =',I6,/,/,53X,'MULTIPLIER FOR DELT =',F10.3,/,/,50X,"
                         "'INITIAL TIME STEP SIZE =',G15.7)"),
                     {item(PERIODNO), item(PERIODLEN), item(NSTEPS), item(STEPMULT), item(DELT)});
  // Only the time within the period restarts; SIMTIME runs on across periods.
  PERIODTIME = 0.0f;
}

void bas1_advance(float& DELT, const float& STEPMULT, float& SIMTIME, float& PERIODTIME,
                  Grid<double> HEADCUR, Grid<float> HEADPREV, const std::int32_t& STEPNO,
                  const Dims& dims) {
  // Step 1 uses the length set by bas1_stress unchanged. DELT must be final before the two clocks
  // below add it.
  if (STEPNO != 1) DELT = to_real32(static_cast<long double>(STEPMULT) * DELT);
  SIMTIME = to_real32(static_cast<long double>(SIMTIME) + DELT);
  PERIODTIME = to_real32(static_cast<long double>(PERIODTIME) + DELT);

  const std::int64_t n = grid_cells(dims);
  DoubleView headcur = HEADCUR.values();
  RealView headprev = HEADPREV.values();
  // All cells are copied, so from the first step on HEADPREV holds HINACTIVE in cells that started
  // as no-flow, replacing the heads as read.
  for (std::int64_t cell = 1; cell <= n; ++cell) headprev.set(cell, to_real32(headcur(cell)));
}

// Drops whatever both grids have accumulated, so it must run before any term is added for the new
// set of equations.
void bas1_formulate(Grid<float> DIAGCOEF, Grid<float> RHS) {
  DIAGCOEF.fill(0.0f);
  RHS.fill(0.0f);
}

}  // namespace kestrun
