// The block-centered flow package's allotment and its time-invariant input: the options, the
// layer-type table, the one-dimensional arrays and the layer arrays of every layer.
#include <cstdio>

#include "basepkg/allot.h"
#include "bcf/bcf1.h"
#include "bcf/bcf1_layers.h"
#include "io/io.h"
#include "util/util.h"

namespace kestrun {

// Called ahead of a division by DELT, as in bcf1_formulate before it forms 1 / DELT. Only a value
// equal to 0 ends the run; with any other the function returns and the caller goes on to divide.
void bcf1_require_step_length(float DELT, const char* what, std::int32_t STEPNO, std::int32_t PERIODNO,
                              std::int32_t LISTUNIT) {
  if (DELT != 0.0f) return;
  io_abort(LISTUNIT, std::string("BCF1: TIME STEP LENGTH DELT IS 0 IN TIME STEP ") + std::to_string(STEPNO) +
                         " OF STRESS PERIOD " + std::to_string(PERIODNO) + ": " + what + " CANNOT BE FORMED");
}

namespace {

// The element counts of the package's arrays: a layer of cells times the number of layers that
// have the array.
struct BcfCounts {
  // bottom sizes both BOTTOM and HYDCOND. storsec equals top in a transient run and is 0 in a
  // steady one.
  std::int64_t storpri, storsec, aniso, bottom, top;
};

// Needs STEADY, NBOTLAYERS and NTOPLAYERS already set. For a transient grid of 52 columns, 29 rows
// and 2 layers of types 1 and 3, a layer has 1,508 cells, so storpri is 3,016, storsec 1,508,
// aniso 2, bottom 3,016 and top 1,508.
BcfCounts counts(const BcfState& BCF, const Dims& dims) {
  const std::int64_t cells = elements_of(dims.NCOLS, dims.NROWS);
  const bool transient = BCF.STEADY == 0;
  return {transient ? elements_of(cells, dims.NLAYERS) : 0, transient ? elements_of(cells, BCF.NTOPLAYERS) : 0,
          dims.NLAYERS, elements_of(cells, BCF.NBOTLAYERS), elements_of(cells, BCF.NTOPLAYERS)};
}

}  // namespace

// Lays the views over X at the start indices set by bcf1_allot_arrays. Both take their lengths
// from counts(), so BCF and dims must not change in between. In a steady-state run the two storage
// views have length 0, which is why their users test STEADY first.
BcfArrays bcf1_views(WorkArray& X, const BcfState& BCF, const Dims& dims) {
  const BcfCounts n = counts(BCF, dims);
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS;
  BcfArrays a;
  a.STORPRI = Grid<float>(X.reals(BCF.LSTORPRI, n.storpri), NCOLS, NROWS);
  a.STORSEC = Grid<float>(X.reals(BCF.LSTORSEC, n.storsec), NCOLS, NROWS);
  a.ANISO = X.reals(BCF.LANISO, n.aniso);
  a.BOTTOM = Grid<float>(X.reals(BCF.LBOTTOM, n.bottom), NCOLS, NROWS);
  a.HYDCOND = Grid<float>(X.reals(BCF.LHYDCOND, n.bottom), NCOLS, NROWS);
  a.TOP = Grid<float>(X.reals(BCF.LTOP, n.top), NCOLS, NROWS);
  return a;
}

void bcf1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, BcfState& BCF, const std::int32_t& in_unit,
                   const Dims& dims, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT,
                     FMT("('0','BCF1 -- BLOCK-CENTERED FLOW PACKAGE, VERSION 1',', 12/08/83',' INPUT READ FROM UNIT',I3)"),
                     {item(in_unit)});
  // Any nonzero STEADY means steady state. The sign of BCFCBU selects the message below, and 0
  // prints none.
  io_read_formatted(in_unit, FMT("(2I10)"), {item(BCF.STEADY), item(BCF.BCFCBU)});
  if (BCF.STEADY == 0)
    io_write_formatted(LISTUNIT, FMT("(1X,'TRANSIENT SIMULATION')"));
  else
    io_write_formatted(LISTUNIT, FMT("(1X,'STEADY-STATE SIMULATION')"));
  if (BCF.BCFCBU > 0)
    io_write_formatted(LISTUNIT, FMT("(1X,'CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT',I3)"), {item(BCF.BCFCBU)});
  else if (BCF.BCFCBU < 0)
    io_write_formatted(LISTUNIT, FMT("(1X,'CONSTANT HEAD CELL-BY-CELL FLOWS WILL BE PRINTED')"));

  const std::int32_t NLAYERS = dims.NLAYERS;
  // Must precede the read of the codes, which stores NLAYERS values into the fixed table laycon.
  if (NLAYERS > kMaxLayers) {
    io_write_formatted(LISTUNIT, FMT("('0','YOU HAVE SPECIFIED MORE THAN 80 MODEL LAYERS',/,1X,"
                                     "'SPACE IS RESERVED FOR A MAXIMUM OF 80 LAYERS IN ARRAY LAYCON')"));
    io_stop();
  }
  // The basic package has refused a grid without layers, so the table holds 1 to 80 codes.
  io_read_formatted(in_unit, FMT("(40I2)"), {int32_run(BCF.laycon.data(), NLAYERS)});

  io_write_formatted(LISTUNIT, FMT("(1X,5X,'LAYER  AQUIFER TYPE',/,1X,5X,19('-'))"));
  // Both counts must be complete before the allotment, which sizes the arrays from them.
  BCF.NBOTLAYERS = 0;
  BCF.NTOPLAYERS = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    const std::int32_t type = BCF.LAYCON(K);
    io_write_formatted(LISTUNIT, FMT("(1X,I9,I10)"), {item(K), item(type)});
    // A type 1 layer has no top, so below another layer its thickness would go uncapped and the
    // flow from above unlimited.
    if (type == 1 && K != 1) {
      io_write_formatted(LISTUNIT, FMT("('0','AQUIFER TYPE 1 IS ONLY ALLOWED IN TOP LAYER')"));
      io_stop();
    }
    // A type 3 layer enters both counts.
    if (has_bottom(type)) ++BCF.NBOTLAYERS;
    if (has_top(type)) ++BCF.NTOPLAYERS;
  }

  Allotment allot(XNEXT, LISTUNIT);
  bcf1_allot_arrays(allot, BCF, dims);
  allot.report(FMT("(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY BCF')"), XArrayWarning::DimensionedLarger, XSIZE);
}

// The order of the calls fixes the order of the arrays in X.
void bcf1_allot_arrays(Allotment& allot, BcfState& BCF, const Dims& dims) {
  // A steady-state run has no storage arrays: their start indices stand at XNEXT, as LANISO's.
  const BcfCounts n = counts(BCF, dims);
  BCF.LSTORPRI = allot.take(n.storpri);
  BCF.LSTORSEC = allot.take(n.storsec);
  BCF.LANISO = allot.take(n.aniso);
  BCF.LBOTTOM = allot.take(n.bottom);
  BCF.LHYDCOND = allot.take(n.bottom);
  BCF.LTOP = allot.take(n.top);
}

// The order of the reads is the order of the input on in_unit: the three one-dimensional arrays,
// then each layer's arrays together. A read moved or skipped would shift all that follow.
void bcf1_read_prepare(GridArrays g, BcfArrays a, const BcfState& BCF, const std::int32_t& in_unit, const Dims& dims,
                       const std::int32_t& LISTUNIT) {
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS, NLAYERS = dims.NLAYERS;
  util_read_real_1d(a.ANISO, "COLUMN TO ROW ANISOTROPY", NLAYERS, in_unit, LISTUNIT);
  util_read_real_1d(g.DELR, "                    DELR", NCOLS, in_unit, LISTUNIT);
  util_read_real_1d(g.DELC, "                    DELC", NROWS, in_unit, LISTUNIT);

  // Arrays kept only for some layers are stored at the layer's ordinal, but the reader is told
  // the model layer, which its announcements name.
  auto read_layer = [&](const Grid<float>& array, std::int32_t ordinal, const char* title, std::int32_t K) {
    RealView layer = array.layer(ordinal);
    util_read_real_2d(layer, title, NROWS, NCOLS, K, in_unit, LISTUNIT);
  };
  // With types 0, 3, 2 the second layer has KBOT 1 and KTOP 1, and the third has KTOP 2 while KBOT
  // stays 1.
  std::int32_t KBOT = 0, KTOP = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    const std::int32_t type = BCF.LAYCON(K);
    if (has_bottom(type)) ++KBOT;
    if (has_top(type)) ++KTOP;
    if (BCF.STEADY == 0) read_layer(a.STORPRI, K, "    PRIMARY STORAGE COEF", K);
    if (has_bottom(type)) {
      read_layer(a.HYDCOND, KBOT, "   HYD. COND. ALONG ROWS", K);
      read_layer(a.BOTTOM, KBOT, "                  BOTTOM", K);
    } else {
      // CONDCOL holds transmissivities only until bcf1_prepare_cells turns them into conductances.
      // For types 1 and 3 it is filled from HYDCOND and the saturated thickness at each
      // formulation.
      read_layer(g.CONDCOL, K, "    TRANSMIS. ALONG ROWS", K);
    }
    // Entry K links layer K to layer K + 1, so the last layer has none.
    if (K != NLAYERS) read_layer(g.CONDVERT, K, "VERT HYD COND /THICKNESS", K);
    if (has_top(type)) {
      if (BCF.STEADY == 0) read_layer(a.STORSEC, KTOP, "  SECONDARY STORAGE COEF", K);
      read_layer(a.TOP, KTOP, "                     TOP", K);
    }
  }
  // Runs once, after every layer is read: it looks at the leakances on both sides of a cell, and
  // it multiplies leakances and storage by the cell area in place, so a second call would apply
  // the area twice.
  bcf1_prepare_cells(g, a, BCF, dims, LISTUNIT);
}

}  // namespace kestrun
