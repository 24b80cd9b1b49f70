// The block-centered flow package BCF1: the aquifer type of every layer, the conductances
// between cells, the storage terms, convertible layers and cells that go dry, and the storage
// and constant-head budget terms with the flows across the cell faces.
#pragma once

#include <array>
#include <cstdint>

#include "basepkg/allot.h"
#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "util/work_array.h"

namespace kestrun {

// The most layers that the layer-type table holds.
inline constexpr std::int32_t kMaxLayers = 80;

// BCF1's scalars, start indices and layer-type table, held in the run's state. LAYCON(K) is the
// aquifer type of layer K as read: 0 confined, 1 unconfined (top layer only), 2 convertible with
// constant transmissivity, 3 convertible with transmissivity from the saturated thickness; any
// other code acts as 0.
struct BcfState {
  std::int32_t STEADY = 0;
  std::int32_t BCFCBU = 0;
  std::int32_t LSTORPRI = 0;
  std::int32_t LSTORSEC = 0;
  std::int32_t LANISO = 0;
  std::int32_t LBOTTOM = 0;
  std::int32_t LHYDCOND = 0;
  std::int32_t LTOP = 0;
  // Layers of type 1 or 3 (with conductivity and bottom) and of type 2 or 3 (with top).
  std::int32_t NBOTLAYERS = 0;
  std::int32_t NTOPLAYERS = 0;
  std::array<std::int32_t, kMaxLayers> laycon{};
  std::int32_t LAYCON(std::int32_t K) const { return laycon[static_cast<std::size_t>(K - 1)]; }
};

// Views of BCF1's own arrays. STORPRI has NLAYERS layers, STORSEC and TOP one layer per layer of
// type 2 or 3 (addressed by KTOP), BOTTOM and HYDCOND one per layer of type 1 or 3 (by KBOT); in a
// steady-state run STORPRI and STORSEC hold no value.
struct BcfArrays {
  Grid<float> STORPRI;
  Grid<float> STORSEC;
  RealView ANISO;
  Grid<float> BOTTOM;
  Grid<float> HYDCOND;
  Grid<float> TOP;
};

BcfArrays bcf1_views(WorkArray& X, const BcfState& BCF, const Dims& dims);

// Allotment: banner, options, the layer-type table and the package's arrays in X.
void bcf1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, BcfState& BCF, const std::int32_t& in_unit,
                   const Dims& dims, const std::int32_t& LISTUNIT);

// Takes the package's arrays from X in their order, by the layer counts of BCF.
void bcf1_allot_arrays(Allotment& allot, BcfState& BCF, const Dims& dims);

// Reads the arrays, then prepares the cells and the conductances.
void bcf1_read_prepare(GridArrays g, BcfArrays a, const BcfState& BCF, const std::int32_t& in_unit, const Dims& dims,
                       const std::int32_t& LISTUNIT);
void bcf1_prepare_cells(GridArrays g, BcfArrays a, const BcfState& BCF, const Dims& dims,
                        const std::int32_t& LISTUNIT);
// Converts layer K of CONDCOL from transmissivity to conductance in place and writes layer K of
// CONDROW. A conductance whose denominator is exactly 0 ends the run with a message on LISTUNIT.
void bcf1_branch_conductance(Grid<float> CONDROW, Grid<float> CONDCOL, RealView ANISO, RealView DELR, RealView DELC,
                             std::int32_t K, const Dims& dims, const std::int32_t& LISTUNIT);

// The counters of one iteration, for the package's messages.
struct IterationNumbers {
  std::int32_t ITERNO;
  std::int32_t STEPNO;
  std::int32_t PERIODNO;
};

// The package's share of every iteration: transmissivities of layers of type 1 and 3 (cells go
// dry), storage terms, and the vertical-flow corrections below the top of convertible layers. A
// transient run with DELT 0 ends before the storage terms.
void bcf1_formulate(GridArrays g, BcfArrays a, const BcfState& BCF, const float& DELT, IterationNumbers n,
                    const Dims& dims, const std::int32_t& LISTUNIT);
void bcf1_layer_transmissivity(GridArrays g, BcfArrays a, const BcfState& BCF, std::int32_t K, std::int32_t KBOT,
                               std::int32_t KTOP, IterationNumbers n, const Dims& dims,
                               const std::int32_t& LISTUNIT);

// The storage and constant-head entries, their print lines and cell-by-cell records, and the
// face flows when the step saves. A step of length 0 ends the run before the storage rates.
void bcf1_budget(BudgetStep& step, GridArrays g, BcfArrays a, const BcfState& BCF);
void bcf1_constant_head_flow(BudgetStep& step, GridArrays g, BcfArrays a, const BcfState& BCF,
                             std::int32_t SAVECBC);
void bcf1_face_flows(BudgetStep& step, GridArrays g, BcfArrays a, const BcfState& BCF);

}  // namespace kestrun
