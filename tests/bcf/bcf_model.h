// What the block-centered flow tests share: one model's shared grid arrays and the package's
// arrays laid out by hand in a work array of their own, a fixture that binds the listing and the
// cell-by-cell unit to scratch files, and a reader of the cell-by-cell records written.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "bcf/bcf1.h"
#include "io/io.h"
#include "tests/basepkg/run_fixture.h"

namespace kestrun::bcf_test {

using bas_test::rep;
using bas_test::sp;

constexpr std::int32_t LISTUNIT = 4;
constexpr std::int32_t CBCUNIT = 30;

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

  // Sets a grid array layer by layer, row by row, column fastest.
  template <class T, class V>
  static void set(Grid<T> array, const std::vector<V>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) array.values().set(static_cast<std::int64_t>(i + 1), static_cast<T>(values[i]));
  }
  static void set(RealView array, const std::vector<float>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) array.set(static_cast<std::int64_t>(i + 1), values[i]);
  }
  // A grid array's values in cell order.
  template <class T>
  static std::vector<T> values(const Grid<T>& array) {
    std::vector<T> out;
    for (std::int64_t i = 1; i <= array.values().size(); ++i) out.push_back(array.values()(i));
    return out;
  }

  Dims dims;
  BcfState BCF;
  WorkArray X;
  GridArrays g;
  BcfArrays a;
};

// One cell-by-cell budget record as read back: its header and values.
struct BudgetRecord {
  std::int32_t STEPNO = 0, PERIODNO = 0;
  std::string label;
  std::int32_t NCOLS = 0, NROWS = 0, NLAYERS = 0;
  std::vector<float> values;
};

class BcfRun : public bas_test::RunFixture {
 protected:
  // Starts the I/O layer with a fresh listing and cell-by-cell file (a file that nothing is
  // written to is never opened, so an old one would remain).
  void start_run() {
    io_close_all();
    std::remove(path("listing.txt").c_str());
    std::remove(path("cbc.dat").c_str());
    start({"listing.txt", "cbc.dat"});
  }

  // Reads `count` records of the cell-by-cell file back through the unformatted reader.
  std::vector<BudgetRecord> budget_records(std::size_t count) {
    io_close_all();
    io_start({path("cbc.dat")}, console_);
    std::vector<BudgetRecord> records;
    for (std::size_t r = 0; r < count; ++r) {
      BudgetRecord b;
      char label[16];
      io_read_unformatted(CBCUNIT, {item(b.STEPNO), item(b.PERIODNO), chars(label, 16), item(b.NCOLS), item(b.NROWS),
                                    item(b.NLAYERS)});
      b.label.assign(label, 16);
      b.values.assign(static_cast<std::size_t>(b.NCOLS) * b.NROWS * b.NLAYERS, 0.0f);
      io_read_unformatted(CBCUNIT, {real32_run(b.values.data(), static_cast<std::int32_t>(b.values.size()))});
      records.push_back(b);
    }
    io_close_all();
    return records;
  }

  // The listing's announcement of a cell-by-cell record.
  static std::string announcement(const std::string& label, std::int32_t step = 1, std::int32_t period = 1) {
    char tail[64];
    std::snprintf(tail, sizeof tail, " AT END OF TIME STEP%3d, STRESS PERIOD%3d", step, period);
    return " \"" + label + "\" BUDGET VALUES WILL BE SAVED ON UNIT 30" + tail;
  }
};

}  // namespace kestrun::bcf_test
