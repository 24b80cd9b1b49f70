#include "stress/list_package.h"

#include <array>
#include <optional>
#include <string>

#include "basepkg/allot.h"
#include "io/io.h"
#include "util/real32.h"

namespace kestrun {

ListCell StressList::cell(std::int32_t e) const {
  // The values were stored from integers inside the grid, so the truncation is exact.
  return {static_cast<std::int32_t>((*this)(1, e)), static_cast<std::int32_t>((*this)(2, e)),
          static_cast<std::int32_t>((*this)(3, e))};
}

namespace {

// The package table, texts as the packages print them (the slips of the original texts kept:
// WEL1's banner without UNIT and its row label with a trailing blank, RIV1's two blanks before
// the date, GHB1's FLOW for FLOWS and its boundary head headed ELEVATION).
std::array<ListPackage, 4> make_table() {
  const Format recorded = Format::system("(1X,'CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT',I3)");
  const Format printed_when = Format::system("(1X,'CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0')");
  const Format two_values = Format::system("(3I10,2F10.0)");
  const Format two_values_echo = Format::system("(1X,15X,I4,I9,I8,G13.4,G14.4,I8)");
  return {{
      {ListKind::WEL1, "WEL1", "WELL", "MXWELL", 4, "           WELLS",
       Format::system("('0','WEL1 -- WELL PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM',I3)"),
       Format::system("(' ','MAXIMUM OF',I5,' WELLS')"), recorded, printed_when,
       Format::system("(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR WELLS')"),
       Format::system("('0','REUSING WELLS FROM LAST STRESS PERIOD')"),
       Format::system("('0','NWELLS(',I4,') IS GREATER THAN MXWELL(',I4,')')"),
       Format::system("('0',10X,I4,' WELLS')"),
       Format::system("(' ',47X,'LAYER    ROW    COL    STRESS RATE   WELL NO.',/,48X,45('-'))"),
       Format::system("(3I10,F10.0)"), Format::system("(48X,I3,I8,I7,G16.5,I8)"),
       Format::system("('0',4A4,'   PERIOD',I3,'   STEP',I3,'   WELL',I4,'   LAYER',I3,'   ROW ',I4,'   COL',I4,"
                      "'   RATE',G15.7)")},
      {ListKind::DRN1, "DRN1", "DRAIN", "MXDRN", 5, "          DRAINS",
       Format::system("('0','DRN1 -- DRAIN PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)"),
       Format::system("(' ','MAXIMUM OF',I5,' DRAINS')"), recorded, printed_when,
       Format::system("(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR DRAINS')"),
       Format::system("('0','REUSING DRAINS FROM LAST STRESS PERIOD')"),
       Format::system("('0','NDRAIN(',I4,') IS GREATER THAN MXDRN(',I4,')')"),
       Format::system("('0',/,/,1X,I5,' DRAINS')"),
       Format::system("('0',15X,'LAYER',5X,'ROW',5X,'COL   ELEVATION   CONDUCTANCE   DRAIN NO.',/,1X,15X,"
                      "60('-'))"),
       two_values, two_values_echo,
       Format::system("('0',4A4,'   PERIOD',I3,'   STEP',I3,'   DRAIN',I4,'   LAYER',I3,'   ROW',I4,'   COL',I4,"
                      "'   RATE',G15.7)")},
      {ListKind::RIV1, "RIV1", "REACH", "MXRIVR", 6, "   RIVER LEAKAGE",
       Format::system("('0','RIV1 -- RIVER PACKAGE, VERSION 1,  12/08/83',' INPUT READ FROM UNIT',I3)"),
       Format::system("(' ','MAXIMUM OF',I5,' RIVER NODES')"), recorded,
       Format::system("(1X,'CELL-BY-CELL FLOWS WILL BE PRINTED')"),
       Format::system("(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR RIVERS')"),
       Format::system("('0','REUSING RIVER REACHES FROM LAST STRESS PERIOD')"),
       Format::system("('0','NRIVER(',I4,') IS GREATER THAN MXRIVR(',I4,')')"),
       Format::system("('0',/,/,1X,I5,' RIVER REACHES')"),
       Format::system("('0',15X,'LAYER',5X,'ROW',5X,'COL   ','  STAGE     CONDUCTANCE   BOTTOM ELEVATION   "
                      "RIVER REACH',/,1X,15X,80('-'))"),
       Format::system("(3I10,3F10.0)"), Format::system("(1X,15X,I4,I9,I8,G13.4,G14.4,G19.4,I10)"),
       Format::system("('0',4A4,'   PERIOD',I3,'   STEP',I3,'   REACH',I4,'   LAYER',I3,'   ROW',I4,'   COL',I4,"
                      "'   RATE',G15.7)")},
      {ListKind::GHB1, "GHB1", "BOUNDARY", "MXBND", 5, " HEAD DEP BOUNDS",
       Format::system("('0','GHB1 -- GHB PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)"),
       Format::system("(' ','MAXIMUM OF',I5,' HEAD-DEPENDENT BOUNDARY NODES')"),
       Format::system("(1X,'CELL-BY-CELL FLOW WILL BE RECORDED ON UNIT',I3)"),
       Format::system("(1X,'CELL-BY-CELL FLOW WILL BE PRINTED WHEN ICBCFL NOT 0')"),
       Format::system("(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR HEAD','-DEPENDENT BOUNDARIES')"),
       Format::system("('0','REUSING HEAD-DEPENDENT BOUNDS FROM LAST STRESS',' PERIOD')"),
       Format::system("('0','NBOUND(',I4,') IS GREATER THAN MXBND(',I4,')')"),
       Format::system("('0',/,/,1X,I5,' HEAD-DEPENDENT BOUNDARY NODES')"),
       Format::system("('0',15X,'LAYER',5X,'ROW',5X,'COL   ELEVATION   CONDUCTANCE   BOUND NO.',/,1X,15X,"
                      "60('-'))"),
       two_values, two_values_echo,
       Format::system("('0',4A4,'   PERIOD',I3,'   STEP',I3,'   BOUNDARY',I4,'   LAYER',I3,'   ROW',I4,'   COL',"
                      "I4,'   RATE',G15.7)")},
  }};
}

// A cell's value less a term formed in extended precision, rounded once where it is stored.
void subtract(Grid<float> A, ListCell c, long double term) {
  A(c.J, c.I, c.K) = to_real32(static_cast<long double>(A(c.J, c.I, c.K)) - term);
}

// The terms that entry e adds at its variable-head cell c. A flow a h + b into the cell adds a
// to DIAGCOEF and takes b from RHS. Where a head test is made it compares the full 64-bit head
// with the 32-bit elevation, strictly greater.
void add_terms(ListKind kind, const StressList& LIST, std::int32_t e, ListCell c, ListGrids& g) {
  switch (kind) {
    case ListKind::WEL1: {  // Q, whatever the head
      const float Q = LIST(4, e);
      subtract(g.RHS, c, Q);
      return;
    }
    case ListKind::DRN1: {  // C (d - h) while h > d, else nothing
      const float d = LIST(4, e), C = LIST(5, e);
      if (g.HEADCUR(c.J, c.I, c.K) > d) {
        subtract(g.DIAGCOEF, c, C);
        subtract(g.RHS, c, static_cast<long double>(C) * d);
      }
      return;
    }
    case ListKind::RIV1: {  // C (s - h) while h > b, else C (s - b)
      const float s = LIST(4, e), C = LIST(5, e), b = LIST(6, e);
      if (g.HEADCUR(c.J, c.I, c.K) > b) {
        subtract(g.RHS, c, static_cast<long double>(C) * s);
        subtract(g.DIAGCOEF, c, C);
      } else {
        subtract(g.RHS, c, static_cast<long double>(C) * (static_cast<long double>(s) - b));
      }
      return;
    }
    case ListKind::GHB1: {  // C (hb - h), no head test
      const float hb = LIST(4, e), C = LIST(5, e);
      subtract(g.DIAGCOEF, c, C);
      subtract(g.RHS, c, static_cast<long double>(C) * hb);
      return;
    }
  }
}

// The rate of entry e into the aquifer at its variable-head cell, as formed in extended precision
// before it is rounded into RATE; none for a drain whose head is not above its elevation. The
// rates take the head narrowed to 32 bits; the drain's test takes the 64-bit head.
std::optional<long double> entry_rate(ListKind kind, const StressList& LIST, std::int32_t e, ListCell c,
                                      const Grid<double>& HEADCUR) {
  switch (kind) {
    case ListKind::WEL1:  // Q
      return LIST(4, e);
    case ListKind::DRN1: {  // C (d - HEAD32) while h > d
      const float d = LIST(4, e), C = LIST(5, e);
      const double h = HEADCUR(c.J, c.I, c.K);
      if (!(h > d)) return std::nullopt;
      return static_cast<long double>(C) * (static_cast<long double>(d) - to_real32(h));
    }
    case ListKind::RIV1: {  // C (s - HEAD32) while HEAD32 > b, else C (s - b)
      const float s = LIST(4, e), C = LIST(5, e), b = LIST(6, e);
      const float HEAD32 = to_real32(HEADCUR(c.J, c.I, c.K));
      if (HEAD32 > b) return static_cast<long double>(C) * (static_cast<long double>(s) - HEAD32);
      return static_cast<long double>(C) * (static_cast<long double>(s) - b);
    }
    case ListKind::GHB1: {  // C (hb - HEAD32)
      const float hb = LIST(4, e), C = LIST(5, e);
      return static_cast<long double>(C) * (static_cast<long double>(hb) - to_real32(HEADCUR(c.J, c.I, c.K)));
    }
  }
  return std::nullopt;
}

// Books an entry's rate. A drain's product goes into the outflow sum as formed, with no sign
// test; every other rate is split by its sign as rounded.
void book(ListKind kind, RateBudgetPass& pass, float RATE, long double product) {
  switch (kind) {
    case ListKind::DRN1:
      pass.subtract_from_outflow(product);
      return;
    case ListKind::WEL1:
    case ListKind::RIV1:
    case ListKind::GHB1:
      pass.book(RATE);
      return;
  }
}

// The message that ends a run on an entry outside the grid.
void check_inside(const ListPackage& P, std::int32_t e, const char* what, std::int32_t value, std::int32_t limit,
                  std::int32_t LISTUNIT) {
  if (value >= 1 && value <= limit) return;
  io_abort(LISTUNIT, std::string(P.tag) + ": " + std::string(P.entry_word) + " " + std::to_string(e) +
                         " LIES OUTSIDE THE GRID: " + what + " " + std::to_string(value) + " IS NOT IN 1 TO " +
                         std::to_string(limit));
}

}  // namespace

const ListPackage& list_package(ListKind kind) {
  static const std::array<ListPackage, 4> table = make_table();
  return table[static_cast<std::size_t>(kind)];
}

void list_allocate(const ListPackage& P, std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& S,
                   const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT, P.banner, {item(in_unit)});
  S.NLIST = 0;
  io_read_formatted(in_unit, FMT("(2I10)"), {item(S.MXLIST), item(S.CBU)});
  io_write_formatted(LISTUNIT, P.maximum, {item(S.MXLIST)});
  if (S.CBU > 0)
    io_write_formatted(LISTUNIT, P.recorded, {item(S.CBU)});
  else if (S.CBU < 0)
    io_write_formatted(LISTUNIT, P.printed);
  // A negative maximum would move XNEXT back over the arrays already allotted.
  if (S.MXLIST < 0)
    io_abort(LISTUNIT, std::string(P.tag) + ": MAXIMUM NUMBER OF ENTRIES " + std::string(P.MXNAME) + " IS " +
                           std::to_string(S.MXLIST) + "; IT MUST BE 0 OR MORE");
  Allotment allot(XNEXT, LISTUNIT);
  S.LLIST = allot.take(elements_of(P.NVALUES, S.MXLIST));
  allot.report(P.usage, XArrayWarning::DimensionedLarger, XSIZE);
}

StressList list_view(const ListPackage& P, WorkArray& X, const ListState& S) {
  return StressList(X.reals(S.LLIST, elements_of(P.NVALUES, S.MXLIST)), P.NVALUES);
}

void list_read_prepare(const ListPackage& P, StressList LIST, ListState& S, const Dims& dims,
                       const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  std::int32_t n = 0;
  io_read_formatted(in_unit, FMT("(I10)"), {item(n)});
  if (n < 0) {
    // The last period's entries stay in force; before any read there are none.
    io_write_formatted(LISTUNIT, P.reuse);
    return;
  }
  S.NLIST = n;
  if (n > S.MXLIST) {
    io_write_formatted(LISTUNIT, P.too_many, {item(n), item(S.MXLIST)});
    io_stop();
  }
  io_write_formatted(LISTUNIT, P.count, {item(S.NLIST)});
  if (n == 0) return;
  io_write_formatted(LISTUNIT, P.header);
  const std::int32_t reals = P.NVALUES - 3;
  for (std::int32_t r = 1; r <= n; ++r) {
    std::int32_t K = 0, I = 0, J = 0;
    io_read_formatted(in_unit, P.record, {item(K), item(I), item(J), LIST.values_item(r, 4, reals)});
    io_write_formatted(LISTUNIT, P.echo, {item(K), item(I), item(J), LIST.values_item(r, 4, reals), item(r)});
    // Layer, row and column address the grid arrays: an entry outside the grid ends the run
    // before it is stored.
    check_inside(P, r, "LAYER", K, dims.NLAYERS, LISTUNIT);
    check_inside(P, r, "ROW", I, dims.NROWS, LISTUNIT);
    check_inside(P, r, "COLUMN", J, dims.NCOLS, LISTUNIT);
    LIST(1, r) = static_cast<float>(K);
    LIST(2, r) = static_cast<float>(I);
    LIST(3, r) = static_cast<float>(J);
  }
}

void list_formulate(const ListPackage& P, const ListState& S, StressList LIST, ListGrids g) {
  const std::int32_t n = S.NLIST;
  for (std::int32_t e = 1; e <= n; ++e) {
    const ListCell c = LIST.cell(e);
    if (g.IBOUND(c.J, c.I, c.K) <= 0) continue;
    add_terms(P.kind, LIST, e, c, g);
  }
}

void list_budget(const ListPackage& P, BudgetStep& step, const ListState& S, StressList LIST,
                 Grid<std::int32_t> IBOUND, Grid<double> HEADCUR) {
  RateBudgetPass pass(step, S.CBU);
  const std::int32_t n = S.NLIST;
  // An empty list goes straight to the entry: no clearing, no print line and no record.
  if (n != 0) {
    pass.clear_buff();
    for (std::int32_t e = 1; e <= n; ++e) {
      const ListCell c = LIST.cell(e);
      if (IBOUND(c.J, c.I, c.K) <= 0) continue;
      const std::optional<long double> product = entry_rate(P.kind, LIST, e, c, HEADCUR);
      if (!product) continue;
      const float RATE = to_real32(*product);
      if (pass.printing())
        io_write_formatted(step.LISTUNIT, P.print_line,
                           {chars(P.budget_name.data(), 4, 4), item(step.PERIODNO), item(step.STEPNO), item(e),
                            item(c.K), item(c.I), item(c.J), item(RATE)});
      if (pass.SAVECBC() == 1)
        step.BUFF(c.J, c.I, c.K) = to_real32(static_cast<long double>(step.BUFF(c.J, c.I, c.K)) + RATE);
      book(P.kind, pass, RATE, *product);
    }
    pass.save(P.budget_name);
  }
  // The drain has no inflow: its cumulative inflow is never written.
  pass.entry(P.budget_name, P.kind == ListKind::DRN1 ? InflowVolume::Untouched : InflowVolume::Accumulated);
}

}  // namespace kestrun
