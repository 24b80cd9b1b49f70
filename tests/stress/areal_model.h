// What the tests of the two areal packages share: a model's shared grid arrays with the package's
// layers in a work array of their own, array-control records and listing lines written out by
// hand, and the figures of a budget entry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "basepkg/budget.h"
#include "io/io.h"
#include "tests/bcf/bcf_model.h"

namespace kestrun::test_support::areal {

constexpr std::int32_t INUNIT = 18;

// The shared grid arrays of a model (every cell variable-head, DELR and DELC 1, BUFF apart from
// RHS) and a work array for the package's layers: `layers` layers of NCOLS x NROWS from element 1.
struct ArealModel {
  ArealModel(Dims d, std::int32_t layers)
      : grid(d, std::vector<std::int32_t>(static_cast<std::size_t>(d.NLAYERS), 0)),
        P(static_cast<std::int32_t>(layers * d.NCOLS * d.NROWS)) {}
  // Start index of layer n (from 1) of the package's work array.
  std::int32_t start(std::int32_t n) const { return 1 + (n - 1) * grid.dims.NCOLS * grid.dims.NROWS; }
  Model grid;
  WorkArray P;
};

// Fields of 10 columns, right-justified.
inline std::string fields(std::initializer_list<long long> values) {
  std::string out;
  for (long long v : values) out += i10(v);
  return out + "\r\n";
}

// The four values of budget entry L.
inline std::vector<float> entry(const BudgetTable& table, std::int32_t L) {
  return {table.BUDVALS(1, L), table.BUDVALS(2, L), table.BUDVALS(3, L), table.BUDVALS(4, L)};
}
inline std::string name(const BudgetTable& table, std::int32_t L) { return std::string(table.BUDNAMES(L), 16); }

}  // namespace kestrun::test_support::areal
