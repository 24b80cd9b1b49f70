// The machine of the four list packages: wells (WEL1), drains (DRN1), river reaches (RIV1) and
// general-head boundaries (GHB1). Each keeps a list of cells with values per entry in X, reads a
// new list or reuses the last one at the start of every stress period and echoes it, adds its
// terms to the cell equations in every iteration, and after every time step prints or saves the
// flow of each entry and writes its budget entry.
//
// The four differ only in a row of the package table (texts, values per entry, budget name) and
// in two per-entry rules: the terms an entry adds to its cell's equation and the rate it books.
#pragma once

#include <cstdint>
#include <string_view>

#include "basepkg/budget.h"
#include "io/format.h"
#include "util/work_array.h"

namespace kestrun {

enum class ListKind { WEL1, DRN1, RIV1, GHB1 };

// The scalars of one list package, held by the driver (WEL1 / DRN1 / RIV1 / GHB1 names):
//   LLIST  the list's start index in X       LWELLLIST, LDRAINLIST, LRIVERLIST, LBOUNDLIST
//   MXLIST the maximum number of entries     MXWELL, MXDRN, MXRIVR, MXBND
//   NLIST  the entries in force, never < 0   NWELLS, NDRAIN, NRIVER, NBOUND
//   CBU    the cell-by-cell code             WELCBU, DRNCBU, RIVCBU, GHBCBU
// NLIST is 0 from the allotment until a stress period reads a count of 0 or more.
struct ListState {
  std::int32_t LLIST = 0;
  std::int32_t MXLIST = 0;
  std::int32_t NLIST = 0;
  std::int32_t CBU = 0;
};

// A cell of the grid by layer, row and column.
struct ListCell {
  std::int32_t K;
  std::int32_t I;
  std::int32_t J;
};

// A stress list in X: MXLIST entries of NVALUES 32-bit reals each; value m of entry e is
// LIST(m, e). Values 1, 2 and 3 are the layer, row and column, stored as reals.
class StressList {
 public:
  StressList() = default;
  StressList(RealView values, std::int32_t nvalues) : v_(values), n_(nvalues) {}

  float operator()(std::int32_t m, std::int32_t e) const { return v_(index(m, e)); }
  RealView::Ref operator()(std::int32_t m, std::int32_t e) { return v_(index(m, e)); }
  // The cell of entry e: values 1 to 3 truncated toward zero.
  ListCell cell(std::int32_t e) const;
  // Values first to first + count - 1 of entry e as one statement item.
  Item values_item(std::int32_t e, std::int32_t first, std::int32_t count) const {
    return v_.as_item(index(first, e), count);
  }
  std::int32_t NVALUES() const { return n_; }

 private:
  std::int64_t index(std::int32_t m, std::int32_t e) const {
    return static_cast<std::int64_t>(n_) * (static_cast<std::int64_t>(e) - 1) + m;
  }
  RealView v_;
  std::int32_t n_ = 0;
};

// One row of the package table: what tells one list package from another.
struct ListPackage {
  ListKind kind;
  std::string_view tag;          // "RIV1", for the messages that end a run
  std::string_view entry_word;   // "REACH", for the same messages
  std::string_view MXNAME;       // "MXRIVR"
  std::int32_t NVALUES;          // values per entry
  std::string_view budget_name;  // 16 characters, the budget entry's and the record's label
  Format banner;                 // with the input unit
  Format maximum;                // with the maximum
  Format recorded;               // with the cell-by-cell unit, when the code is > 0
  Format printed;                // when the code is < 0
  Format usage;                  // with the list's element count
  Format reuse;                  // a negative count
  Format too_many;               // with the count and the maximum
  Format count;                  // with the count
  Format header;                 // above the echo of a list of one entry or more
  Format record;                 // the input record of one entry
  Format echo;                   // layer, row, column, values 4 onward, entry number
  Format print_line;             // name, period, step, entry, layer, row, column, rate
};

// The row of a package; the table is made, and its formats parsed, on first use.
const ListPackage& list_package(ListKind kind);

// The grid arrays that the per-entry rules read and change; a package's formulate gives only
// those it takes.
struct ListGrids {
  Grid<std::int32_t> IBOUND;
  Grid<double> HEADCUR;
  Grid<float> DIAGCOEF;
  Grid<float> RHS;
};

// Banner, maximum and cell-by-cell code, then the list's allotment and its usage lines. A
// negative maximum ends the run before anything is allotted.
void list_allocate(const ListPackage& P, std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& S,
                   const std::int32_t& in_unit, const std::int32_t& LISTUNIT);

// The list at its start index, once the capacity test has shown that it lies in X.
StressList list_view(const ListPackage& P, WorkArray& X, const ListState& S);

// The period's count and list, or the reuse of the last one, with the echo of every entry. An
// entry whose layer, row or column lies outside the grid ends the run after its echo.
void list_read_prepare(const ListPackage& P, StressList LIST, ListState& S, const Dims& dims,
                       const std::int32_t& in_unit, const std::int32_t& LISTUNIT);

// Adds every entry's terms at its cell when the cell is variable-head.
void list_formulate(const ListPackage& P, const ListState& S, StressList LIST, ListGrids g);

// The budget pass: the rates of the entries at variable-head cells, their print lines or the
// cell-by-cell record, and the budget entry.
void list_budget(const ListPackage& P, BudgetStep& step, const ListState& S, StressList LIST,
                 Grid<std::int32_t> IBOUND, Grid<double> HEADCUR);

}  // namespace kestrun
