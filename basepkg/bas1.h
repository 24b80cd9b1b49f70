// The basic package: the model's definition and the allotment of the shared grid arrays, the
// boundary array and heads, stress periods and time steps, output control, and the output at
// the end of every time step.
#pragma once

#include <array>
#include <cstdint>

#include "basepkg/allot.h"
#include "basepkg/budget.h"
#include "util/work_array.h"

namespace kestrun {

// TITLE: 32 words of 4 characters.
using Title = std::array<char, 128>;

// The elements of the unit table that switch a package on, and the output-control element.
enum class Package : std::int32_t {
  BCF1 = 1,
  WEL1 = 2,
  DRN1 = 3,
  RIV1 = 4,
  EVT1 = 5,
  GHB1 = 7,
  RCH1 = 8,
  SIP1 = 9,
  SOR1 = 11,
  OC = 12,
};

// IUNIT: 24 unit numbers; a positive element e (1 to 24) switches on its package and is the
// unit of its input file.
class UnitTable {
 public:
  std::int32_t& operator()(std::int32_t e);
  std::int32_t operator()(std::int32_t e) const;
  std::int32_t& operator()(Package p) { return (*this)(static_cast<std::int32_t>(p)); }
  std::int32_t operator()(Package p) const { return (*this)(static_cast<std::int32_t>(p)); }
  // A package takes part in the run when its element is greater than 0.
  bool on(Package p) const { return (*this)(p) > 0; }
  std::int32_t* data() { return values_.data(); }
  const std::int32_t* data() const { return values_.data(); }

 private:
  std::array<std::int32_t, 24> values_{};
};

// Start indices in X of the shared grid arrays, in the order of their allotment.
struct BasicArrays {
  std::int32_t LHEADCUR = 0;
  std::int32_t LHEADPREV = 0;
  std::int32_t LIBOUND = 0;
  std::int32_t LCONDROW = 0;
  std::int32_t LCONDCOL = 0;
  std::int32_t LCONDVERT = 0;
  std::int32_t LDIAGCOEF = 0;
  std::int32_t LRHS = 0;
  std::int32_t LDELR = 0;
  std::int32_t LDELC = 0;
  std::int32_t LIOFLG = 0;
  std::int32_t LBUFF = 0;
  std::int32_t LHEADSTART = 0;
};

// IOFLG: four output flags for every layer (1 head print, 2 drawdown print, 3 head save,
// 4 drawdown save), stored flag by flag: flag c of layer K is value (c - 1) * NLAYERS + K.
class OutputFlags {
 public:
  OutputFlags() = default;
  OutputFlags(IntView values, std::int32_t nlayers) : v_(values), nlayers_(nlayers) {}
  std::int32_t operator()(std::int32_t K, std::int32_t c) const { return v_(index(K, c)); }
  IntView::Ref operator()(std::int32_t K, std::int32_t c) { return v_(index(K, c)); }

 private:
  std::int64_t index(std::int32_t K, std::int32_t c) const {
    return (static_cast<std::int64_t>(c) - 1) * nlayers_ + K;
  }
  IntView v_;
  std::int32_t nlayers_ = 0;
};

// The number of cells of the grid, NCOLS x NROWS x NLAYERS, formed in 64 bits.
inline std::int64_t grid_cells(const Dims& dims) { return elements_of(dims.NCOLS, dims.NROWS, dims.NLAYERS); }

// Views of the shared grid arrays at their start indices. CONDVERT has NLAYERS - 1 layers;
// BUFF is RHS unless the basic options ask for a separate array; HEADSTART holds no value
// unless the starting heads are kept.
struct GridArrays {
  Grid<double> HEADCUR;
  Grid<float> HEADPREV;
  Grid<std::int32_t> IBOUND;
  Grid<float> CONDROW;
  Grid<float> CONDCOL;
  Grid<float> CONDVERT;
  Grid<float> DIAGCOEF;
  Grid<float> RHS;
  RealView DELR;
  RealView DELC;
  OutputFlags IOFLG;
  Grid<float> BUFF;
  Grid<float> HEADSTART;
};

// Makes the views once the capacity test has shown that every array lies inside X.
GridArrays bas1_views(WorkArray& X, const BasicArrays& starts, const Dims& dims, std::int32_t SAVESTART);

// Print codes and save units of heads and drawdowns, fixed by output control at set-up.
struct OutputCodes {
  std::int32_t HEADFMT = 0;
  std::int32_t DDNFMT = 0;
  std::int32_t HEADUNIT = 0;
  std::int32_t DDNUNIT = 0;
};

// Model definition and allotment.
void bas1_define(std::int32_t& XNEXT, Title& TITLE, std::int32_t& NPERIODS, std::int32_t& TIMEUNIT,
                 float& SIMTIME, Dims& dims, std::int32_t& NCELLS, const std::int32_t& BASUNIT,
                 const std::int32_t& LISTUNIT, UnitTable& IUNIT);
// Takes the shared grid arrays from X in their order: BUFF shares RHS unless SEPBUFF is not 0,
// HEADSTART takes room only when SAVESTART is not 0.
void bas1_allot_arrays(Allotment& allot, BasicArrays& starts, const Dims& dims, std::int32_t SEPBUFF,
                       std::int32_t SAVESTART);
void bas1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, BasicArrays& starts,
                   const std::int32_t& BASUNIT, std::int32_t& SAVESTART, const Dims& dims,
                   const std::int32_t& LISTUNIT);

// Boundary array, starting heads and output-control set-up, once after the allotment.
void bas1_read_prepare(Grid<std::int32_t> IBOUND, Grid<double> HEADCUR, Grid<float> HEADSTART,
                       Grid<float> HEADPREV, const std::int32_t& SAVESTART, const std::int32_t& BASUNIT,
                       const Title& TITLE, const Dims& dims, const std::int32_t& NCELLS,
                       BudgetValues& BUDVALS, OutputFlags IOFLG, const std::int32_t& OCUNIT,
                       OutputCodes& codes, const std::int32_t& LISTUNIT);

// The first step length of a stress period, or why it cannot be computed.
struct FirstStepLength {
  enum class Outcome { Computed, NoSteps, PowerIsOne, OutsideRange };
  Outcome outcome;
  float DELT;  // when computed
};
FirstStepLength bas1_first_step_length(const float& PERIODLEN, const std::int32_t& NSTEPS, const float& STEPMULT);

// Start of a stress period, of a time step and of an iteration.
void bas1_stress(std::int32_t& NSTEPS, float& DELT, float& STEPMULT, float& PERIODTIME,
                 const std::int32_t& PERIODNO, const std::int32_t& BASUNIT, const std::int32_t& LISTUNIT);
void bas1_advance(float& DELT, const float& STEPMULT, float& SIMTIME, float& PERIODTIME,
                  Grid<double> HEADCUR, Grid<float> HEADPREV, const std::int32_t& STEPNO,
                  const Dims& dims);
// Sets DIAGCOEF and RHS to 0 at every cell before the packages add their terms.
void bas1_formulate(Grid<float> DIAGCOEF, Grid<float> RHS);

// Output control: its set-up, and the decision of every time step. OCUNIT is IUNIT(12).
void bas1_output_control_setup(const std::int32_t& NLAYERS, const std::int32_t& SAVESTART, OutputFlags IOFLG,
                               const std::int32_t& OCUNIT, const std::int32_t& LISTUNIT, OutputCodes& codes);
void bas1_output_control(const std::int32_t& NSTEPS, const std::int32_t& STEPNO, const std::int32_t& CONVFLAG,
                         OutputFlags IOFLG, const std::int32_t& NLAYERS, std::int32_t& BUDOUTFLAG,
                         std::int32_t& ICBCFL, std::int32_t& HDOUTFLAG, const std::int32_t& OCUNIT,
                         const std::int32_t& LISTUNIT);

// Head and drawdown layers: printed and saved as IOFLG selects; PRINTED is set to 1 when a
// layer is printed.
void bas1_head_output(Grid<double> HEADCUR, Grid<float> BUFF, OutputFlags IOFLG,
                      const std::int32_t& STEPNO, const std::int32_t& PERIODNO, const Dims& dims,
                      const std::int32_t& LISTUNIT, const std::int32_t& HEADFMT, const std::int32_t& HEADUNIT,
                      std::int32_t& PRINTED, const float& PERIODTIME, const float& SIMTIME);
void bas1_drawdown_output(Grid<double> HEADCUR, Grid<float> BUFF, OutputFlags IOFLG,
                          const std::int32_t& STEPNO, const std::int32_t& PERIODNO, const Dims& dims,
                          const std::int32_t& LISTUNIT, const std::int32_t& DDNFMT, const std::int32_t& DDNUNIT,
                          Grid<float> HEADSTART, const std::int32_t& SAVESTART,
                          Grid<std::int32_t> IBOUND, std::int32_t& PRINTED, const float& PERIODTIME,
                          const float& SIMTIME);

// The error measures of one drawdown layer: the mean and the root mean square of the drawdowns
// of its variable-head cells.
struct DrawdownMeasures {
  float average;
  float rms;
};
// Forms the drawdowns of layer K in layer K of BUFF and returns the layer's measures.
DrawdownMeasures bas1_drawdown_layer(Grid<double> HEADCUR, Grid<float> BUFF, Grid<float> HEADSTART,
                                     Grid<std::int32_t> IBOUND, const Dims& dims, std::int32_t K);

// End-of-step output: the non-convergence line, heads and drawdowns, the budget table and the
// time summary, closed by a page eject.
void bas1_output(Grid<double> HEADCUR, Grid<float> HEADSTART, const std::int32_t& SAVESTART,
                 Grid<float> BUFF, OutputFlags IOFLG, const BudgetTable& budget,
                 Grid<std::int32_t> IBOUND, const std::int32_t& STEPNO, const std::int32_t& PERIODNO,
                 const float& DELT, const float& PERIODTIME, const float& SIMTIME, const std::int32_t& TIMEUNIT,
                 const Dims& dims, const std::int32_t& CONVFLAG, const std::int32_t& HDOUTFLAG,
                 const std::int32_t& BUDOUTFLAG, const OutputCodes& codes, const std::int32_t& LISTUNIT);
void bas1_time_summary(const std::int32_t& STEPNO, const std::int32_t& PERIODNO, const float& DELT,
                       const float& PERIODTIME, const float& SIMTIME, const std::int32_t& TIMEUNIT,
                       const std::int32_t& LISTUNIT);

// The five figures of one line of the time summary: a time in seconds, minutes, hours, days and
// years, each rounded to 32 bits where it is stored.
struct TimeInUnits {
  float seconds, minutes, hours, days, years;
};
TimeInUnits bas1_time_in_units(const float& value, const float& seconds_per_unit);

}  // namespace kestrun
