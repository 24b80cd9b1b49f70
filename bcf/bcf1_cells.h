// The cell loops of the block-centered flow package's share of every iteration, one layer each;
// bcf1_formulate runs them in its three passes.
#pragma once

#include <cstdint>

#include "bcf/bcf1.h"
#include "util/work_array.h"

namespace kestrun {

// The transmissivity of every cell of layer K (type 1 or 3) from its current head into CONDCOL;
// a cell whose saturated thickness is 0 or less goes dry, with its line on LISTUNIT.
void bcf1_cell_transmissivity(GridArrays g, BcfArrays a, const BcfState& BCF, std::int32_t K, std::int32_t KBOT,
                              std::int32_t KTOP, IterationNumbers n, const Dims& dims, const std::int32_t& LISTUNIT);

// Storage of a layer of type 2 or 3, with the primary and secondary coefficients chosen by the
// previous and the current head against the top.
void bcf1_convertible_storage(Layer<float> DIAG, Layer<float> RHS, Layer<float> HPREV, Layer<double> H,
                              Layer<std::int32_t> IB, Layer<float> SP, Layer<float> SS, Layer<float> TOP,
                              float RECIPDT, std::int32_t NCOLS, std::int32_t NROWS);
// Storage of any other layer: the primary coefficient alone.
void bcf1_confined_storage(Layer<float> DIAG, Layer<float> RHS, Layer<float> HPREV, Layer<std::int32_t> IB,
                           Layer<float> SP, float RECIPDT, std::int32_t NCOLS, std::int32_t NROWS);
// The flow from the layer above into the cells of a convertible layer whose head lies below the top.
void bcf1_limit_from_above(Layer<float> DIAG, Layer<float> RHS, Layer<double> H, Layer<std::int32_t> IB,
                           Layer<float> CVABOVE, Layer<float> TOP, std::int32_t NCOLS, std::int32_t NROWS);
// The same limit in the equations of the layer above.
void bcf1_limit_toward_below(Layer<float> RHS, Layer<std::int32_t> IB, Layer<double> HBELOW, Layer<float> CV,
                             Layer<float> TOPBELOW, std::int32_t NCOLS, std::int32_t NROWS);

}  // namespace kestrun
