// What the list-package tests share: the grid arrays that the packages read and change and one
// package's list, laid out by hand in a work array of their own; calls of each package's entry
// points by its kind; and a fixture that binds the listing, the package's input file and the
// cell-by-cell unit to scratch files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "stress/drn1.h"
#include "stress/ghb1.h"
#include "stress/list_package.h"
#include "stress/riv1.h"
#include "stress/wel1.h"
#include "tests/bcf/bcf_model.h"

namespace kestrun::test_support::list {

constexpr std::int32_t INUNIT = 14;

// A grid of the given dimensions (every cell variable-head, heads 0) and a list of MXLIST
// entries of the package.
struct ListModel {
  ListModel(ListKind kind, Dims d, std::int32_t MXLIST, std::int32_t CBU = 0)
      : kind(kind), dims(d), X(static_cast<std::int32_t>(6 * grid_cells(d) + 6 * MXLIST + 1)) {
    const std::int64_t n = grid_cells(d);
    std::int32_t next = 1;
    auto take = [&](std::int64_t count) {
      const std::int32_t start = next;
      next += static_cast<std::int32_t>(count);
      return start;
    };
    HEADCUR = Grid<double>(X.doubles(take(2 * n), n), d.NCOLS, d.NROWS);
    IBOUND = Grid<std::int32_t>(X.ints(take(n), n), d.NCOLS, d.NROWS);
    DIAGCOEF = Grid<float>(X.reals(take(n), n), d.NCOLS, d.NROWS);
    RHS = Grid<float>(X.reals(take(n), n), d.NCOLS, d.NROWS);
    BUFF = Grid<float>(X.reals(take(n), n), d.NCOLS, d.NROWS);
    S.LLIST = next;
    S.MXLIST = MXLIST;
    S.CBU = CBU;
    LIST = list_view(list_package(kind), X, S);
    IBOUND.fill(1);
  }

  // Puts entry e in force at layer K, row I, column J with its values 4 onward.
  void entry(std::int32_t e, std::int32_t K, std::int32_t I, std::int32_t J, std::vector<float> values) {
    LIST(1, e) = static_cast<float>(K);
    LIST(2, e) = static_cast<float>(I);
    LIST(3, e) = static_cast<float>(J);
    for (std::size_t m = 0; m < values.size(); ++m) LIST(static_cast<std::int32_t>(m + 4), e) = values[m];
    if (e > S.NLIST) S.NLIST = e;
  }

  void allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE) {
    switch (kind) {
      case ListKind::WEL1: wel1_allocate(XNEXT, XSIZE, S, INUNIT, LISTUNIT); return;
      case ListKind::DRN1: drn1_allocate(XNEXT, XSIZE, S, INUNIT, LISTUNIT); return;
      case ListKind::RIV1: riv1_allocate(XNEXT, XSIZE, S, INUNIT, LISTUNIT); return;
      case ListKind::GHB1: ghb1_allocate(XNEXT, XSIZE, S, INUNIT, LISTUNIT); return;
    }
  }
  void read_prepare() {
    switch (kind) {
      case ListKind::WEL1: wel1_read_prepare(LIST, S, dims, INUNIT, LISTUNIT); return;
      case ListKind::DRN1: drn1_read_prepare(LIST, S, dims, INUNIT, LISTUNIT); return;
      case ListKind::RIV1: riv1_read_prepare(LIST, S, dims, INUNIT, LISTUNIT); return;
      case ListKind::GHB1: ghb1_read_prepare(LIST, S, dims, INUNIT, LISTUNIT); return;
    }
  }
  // Each package is given only the arrays it takes.
  void formulate() {
    switch (kind) {
      case ListKind::WEL1: wel1_formulate(S, LIST, RHS, IBOUND); return;
      case ListKind::DRN1: drn1_formulate(S, LIST, HEADCUR, DIAGCOEF, RHS, IBOUND); return;
      case ListKind::RIV1: riv1_formulate(S, LIST, HEADCUR, DIAGCOEF, RHS, IBOUND); return;
      case ListKind::GHB1: ghb1_formulate(S, LIST, DIAGCOEF, RHS, IBOUND); return;
    }
  }
  // One budget pass at step STEPNO of period PERIODNO.
  void budget(BudgetTable& table, float DELT, std::int32_t ICBCFL, std::int32_t STEPNO = 1,
              std::int32_t PERIODNO = 1) {
    BudgetStep step{table, BUFF, dims, DELT, STEPNO, PERIODNO, ICBCFL, LISTUNIT};
    switch (kind) {
      case ListKind::WEL1: wel1_budget(step, S, LIST, IBOUND); return;
      case ListKind::DRN1: drn1_budget(step, S, LIST, HEADCUR, IBOUND); return;
      case ListKind::RIV1: riv1_budget(step, S, LIST, IBOUND, HEADCUR); return;
      case ListKind::GHB1: ghb1_budget(step, S, LIST, HEADCUR, IBOUND); return;
    }
  }

  ListKind kind;
  Dims dims;
  WorkArray X;
  Grid<double> HEADCUR;
  Grid<std::int32_t> IBOUND;
  Grid<float> DIAGCOEF;
  Grid<float> RHS;
  Grid<float> BUFF;
  ListState S;
  StressList LIST;
};

class ListRun : public BcfRun {
 protected:
  // Starts the I/O layer with a fresh listing, the package's input file holding `input`, and a
  // fresh cell-by-cell file, in the order in which the routines first use the three units: the
  // allotment writes its banner before it reads, the reading phase reads first.
  void start_with_input(const std::string& input, bool listing_first = true) {
    remove_outputs();
    write_file("input.txt", input);
    if (listing_first)
      start({"listing.txt", "input.txt", "cbc.dat"});
    else
      start({"input.txt", "listing.txt", "cbc.dat"});
  }
};

}  // namespace kestrun::test_support::list
