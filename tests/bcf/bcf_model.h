// What the block-centered flow tests share: one model's shared grid arrays and the package's
// arrays laid out by hand in a work array of their own, and a fixture that binds the listing and
// the cell-by-cell unit to scratch files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "bcf/bcf1.h"
#include "io/io.h"
#include "tests/support/support.h"

namespace kestrun::test_support {

// A model of the given dimensions and layer types: every cell variable-head, DELR, DELC and
// ANISO 1, everything else 0. BUFF is an array of its own, apart from RHS.
struct Model {
  Model(Dims d, std::vector<std::int32_t> types, std::int32_t steady = 0, std::int32_t cbu = 0)
      : dims(d), X(static_cast<std::int32_t>(16 * grid_cells(d) + 8 * d.NLAYERS + d.NCOLS + d.NROWS + 8)) {
    BCF.STEADY = steady;
    BCF.BCFCBU = cbu;
    for (std::size_t k = 0; k < types.size(); ++k) {
      BCF.laycon[k] = types[k];
      if (types[k] == 1 || types[k] == 3) ++BCF.NBOTLAYERS;
      if (types[k] == 2 || types[k] == 3) ++BCF.NTOPLAYERS;
    }
    std::int32_t XNEXT = 1;
    Allotment allot(XNEXT, 4);
    BasicArrays s;
    bas1_allot_arrays(allot, s, d, 1, 0);
    bcf1_allot_arrays(allot, BCF, d);
    g = bas1_views(X, s, d, 0);
    a = bcf1_views(X, BCF, d);
    g.IBOUND.fill(1);
    g.DELR.fill(1.0f);
    g.DELC.fill(1.0f);
    a.ANISO.fill(1.0f);
  }

  Dims dims;
  BcfState BCF;
  WorkArray X;
  GridArrays g;
  BcfArrays a;
};

class BcfRun : public RunFixture {
 protected:
  // Starts the I/O layer with a fresh listing and cell-by-cell file (a file that nothing is
  // written to is never opened, so an old one would remain).
  void start_run() {
    remove_outputs();
    start({"listing.txt", "cbc.dat"});
  }

  // Closes every unit and removes the listing and the cell-by-cell file.
  void remove_outputs() {
    io_close_all();
    std::remove(path("listing.txt").c_str());
    std::remove(path("cbc.dat").c_str());
  }
};

}  // namespace kestrun::test_support
