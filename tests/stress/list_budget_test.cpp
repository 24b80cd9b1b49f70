// The list packages' budget pass: the rate of every entry, its print line, the cell-by-cell
// record and the budget entry.
#include "tests/stress/list_model.h"

namespace kestrun {
namespace {

using namespace test_support;

using namespace test_support::list;

class ListBudget : public ListRun {
 protected:
  void SetUp() override { start_run(); }
  std::vector<float> entry(std::int32_t L) const {
    return {table.BUDVALS(1, L), table.BUDVALS(2, L), table.BUDVALS(3, L), table.BUDVALS(4, L)};
  }
  std::string name(std::int32_t L) const { return std::string(table.BUDNAMES(L), 16); }

  // A print line: the name, period, step, the entry's word and number, layer, row, column and
  // the rate as G15.7 writes it.
  static std::string print_line(const std::string& name, int period, int step, const std::string& word, int e,
                                int K, int I, int J, const std::string& rate, const std::string& row = "   ROW") {
    char text[200];
    std::snprintf(text, sizeof text, "0%s   PERIOD%3d   STEP%3d   %s%4d   LAYER%3d%s%4d   COL%4d   RATE", name.c_str(),
                  period, step, word.c_str(), e, K, row.c_str(), I, J);
    return text + rate;
  }

  BudgetTable table;
};

TEST_F(ListBudget, RatesPrintLinesAndEntryOfEveryPackage) {
  // One row of four columns; column 4 is no-flow or constant-head. Printing is on, DELT is 2.
  struct Entry {
    std::vector<float> values;
    double head;
  };
  const struct {
    const char* what;
    ListKind kind;
    std::int32_t IBOUND4;
    std::vector<Entry> entries;  // entry e in column e
    std::vector<std::string> listing;
    std::vector<float> entry;  // the budget entry, from 7 7 7 7
  } cases[] = {
      // A well at a no-flow cell adds nothing; Q = 0 is printed but counts neither way. WEL1's
      // row label has a trailing blank.
      {"WEL1",
       ListKind::WEL1,
       0,
       {{{-50}, 0}, {{20}, 0}, {{0}, 0}, {{-7}, 0}},
       {print_line("           WELLS", 1, 1, "WELL", 1, 1, 1, 1, "  -50.00000    ", "   ROW "),
        print_line("           WELLS", 1, 1, "WELL", 2, 1, 1, 2, "   20.00000    ", "   ROW "),
        print_line("           WELLS", 1, 1, "WELL", 3, 1, 1, 3, "   .0000000    ", "   ROW ")},
       {7 + 40, 7 + 100, 20, 50}},
      // A drain whose head is at or below its elevation is passed over without a line; a head
      // above it that is the elevation in 32 bits gives a rate of 0 with its line. DRN1 never
      // writes the cumulative inflow, and its rate in is 0.
      {"DRN1",
       ListKind::DRN1,
       -1,
       {{{10, 2}, 12}, {{10, 1}, 8}, {{10, 2}, 10.000000001}, {{10, 2}, 12}},
       {print_line("          DRAINS", 1, 1, "DRAIN", 1, 1, 1, 1, "  -4.000000    "),
        print_line("          DRAINS", 1, 1, "DRAIN", 3, 1, 1, 3, "   .0000000    ")},
       {7, 7 + 8, 0, 4}},
      // Stage 15, conductance 3, bottom 10: heads 12 and 20 above the bottom, 5 below it.
      {"RIV1",
       ListKind::RIV1,
       -1,
       {{{15, 3, 10}, 12}, {{15, 3, 10}, 20}, {{15, 3, 10}, 5}, {{15, 3, 10}, 12}},
       {print_line("   RIVER LEAKAGE", 1, 1, "REACH", 1, 1, 1, 1, "   9.000000    "),
        print_line("   RIVER LEAKAGE", 1, 1, "REACH", 2, 1, 1, 2, "  -15.00000    "),
        print_line("   RIVER LEAKAGE", 1, 1, "REACH", 3, 1, 1, 3, "   15.00000    ")},
       {7 + 48, 7 + 30, 24, 15}},
      // Boundary head 7, conductance 4: in from a lower head, out to a higher one, 0 at equal.
      {"GHB1",
       ListKind::GHB1,
       0,
       {{{7, 4}, 5}, {{7, 4}, 9}, {{7, 4}, 7}, {{7, 4}, 5}},
       {print_line(" HEAD DEP BOUNDS", 1, 1, "BOUNDARY", 1, 1, 1, 1, "   8.000000    "),
        print_line(" HEAD DEP BOUNDS", 1, 1, "BOUNDARY", 2, 1, 1, 2, "  -8.000000    "),
        print_line(" HEAD DEP BOUNDS", 1, 1, "BOUNDARY", 3, 1, 1, 3, "   .0000000    ")},
       {7 + 16, 7 + 16, 8, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_run();
    ListModel m(c.kind, {4, 1, 1}, 4, -1);
    for (std::size_t e = 0; e < c.entries.size(); ++e) {
      const std::int32_t J = static_cast<std::int32_t>(e + 1);
      m.entry(J, 1, 1, J, c.entries[e].values);
      m.HEADCUR(J, 1, 1) = c.entries[e].head;
    }
    m.IBOUND(4, 1, 1) = c.IBOUND4;
    table = BudgetTable{};
    table.BUDNEXT = 1;
    for (std::int32_t v = 1; v <= 4; ++v) table.BUDVALS(v, 1) = 7;
    m.BUFF.fill(-9.0f);
    m.budget(table, 2.0f, 1);
    EXPECT_EQ(lines("listing.txt"), c.listing);
    EXPECT_EQ(entry(1), c.entry);
    EXPECT_EQ(name(1), list_package(c.kind).budget_name);
    EXPECT_EQ(table.BUDNEXT, 2);
    // Printing leaves BUFF alone.
    EXPECT_EQ(cell_values(m.BUFF), std::vector<float>(4, -9.0f));
  }
}

TEST_F(ListBudget, PrintLinesNameTheStepAndPeriod) {
  ListModel m(ListKind::RIV1, {3, 2, 2}, 1, -1);
  m.entry(1, 2, 2, 3, {15, 3, 10});
  m.HEADCUR(3, 2, 2) = 12;
  table.BUDNEXT = 1;
  m.budget(table, 1.0f, 1, 12, 3);
  EXPECT_EQ(lines("listing.txt"),
            std::vector<std::string>{print_line("   RIVER LEAKAGE", 3, 12, "REACH", 1, 2, 2, 3, "   9.000000    ")});
}

TEST_F(ListBudget, WhatEachCellByCellCodeWrites) {
  // Two reaches in cell (2, 1, 1) and one in (1, 2, 2) of a 2 x 2 x 2 grid: rates 9, 6 and -3.
  const struct {
    const char* what;
    std::int32_t RIVCBU, ICBCFL;
    std::size_t listing_lines;
    bool record;
  } cases[] = {
      {"no code", 0, 1, 0, false},
      {"saving, but not this step", 30, 0, 0, false},
      {"printing, but not this step", -1, 0, 0, false},
      {"printing", -1, 1, 3, false},
      {"saving", 30, 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_run();
    ListModel m(ListKind::RIV1, {2, 2, 2}, 3, c.RIVCBU);
    m.entry(1, 1, 1, 2, {15, 3, 10});
    m.entry(2, 1, 1, 2, {15, 2, 10});
    m.entry(3, 2, 2, 1, {11, 1, 0});
    m.HEADCUR(2, 1, 1) = 12;
    m.HEADCUR(1, 2, 2) = 14;
    m.BUFF.fill(-9.0f);
    table = BudgetTable{};
    table.BUDNEXT = 1;
    m.budget(table, 1.0f, c.ICBCFL);
    const std::vector<std::string> listing = lines("listing.txt");
    EXPECT_EQ(listing.size(), c.listing_lines);
    // The entry is written in every case.
    EXPECT_EQ(entry(1), (std::vector<float>{15, 3, 15, 3}));
    if (!c.record) {
      EXPECT_EQ(cell_values(m.BUFF), std::vector<float>(8, -9.0f));
      continue;
    }
    EXPECT_EQ(listing[0], announcement("   RIVER LEAKAGE"));
    const std::vector<BudgetRecord> r = budget_records("cbc.dat", 1);
    EXPECT_EQ(r[0].label, "   RIVER LEAKAGE");
    EXPECT_EQ(r[0].NCOLS, 2);
    EXPECT_EQ(r[0].NROWS, 2);
    EXPECT_EQ(r[0].NLAYERS, 2);
    // BUFF is cleared, then the two rates in one cell add.
    EXPECT_EQ(r[0].values, (std::vector<float>{0, 15, 0, 0, 0, 0, -3, 0}));
  }
}

TEST_F(ListBudget, RecordLabelOfEveryPackage) {
  // One entry at a variable-head cell: its rate goes into the record under the budget name; a
  // passed-over entry (at a no-flow cell) leaves its cell 0.
  const struct {
    ListKind kind;
    std::vector<float> values;
    double head;
    float rate;
  } cases[] = {
      {ListKind::WEL1, {-5}, 0, -5},
      {ListKind::DRN1, {1, 2}, 4, -6},
      {ListKind::RIV1, {5, 2, 0}, 4, 2},
      {ListKind::GHB1, {1, 0.5f}, 5, -2},
  };
  for (const auto& c : cases) {
    const std::string label(list_package(c.kind).budget_name);
    SCOPED_TRACE(label);
    start_run();
    ListModel m(c.kind, {2, 1, 1}, 2, 30);
    m.entry(1, 1, 1, 1, c.values);
    m.entry(2, 1, 1, 2, c.values);
    m.HEADCUR(1, 1, 1) = c.head;
    m.IBOUND(2, 1, 1) = 0;
    m.BUFF.fill(-9.0f);
    table = BudgetTable{};
    table.BUDNEXT = 1;
    m.budget(table, 1.0f, 1, 2, 3);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{announcement(label, 2, 3)});
    const std::vector<BudgetRecord> r = budget_records("cbc.dat", 1);
    EXPECT_EQ(r[0].label, label);
    EXPECT_EQ(r[0].STEPNO, 2);
    EXPECT_EQ(r[0].PERIODNO, 3);
    EXPECT_EQ(r[0].values, (std::vector<float>{c.rate, 0}));
  }
}

TEST_F(ListBudget, AnEmptyListWritesOnlyItsEntry) {
  for (ListKind kind : {ListKind::WEL1, ListKind::DRN1, ListKind::RIV1, ListKind::GHB1}) {
    SCOPED_TRACE(std::string(list_package(kind).tag));
    start_run();
    ListModel m(kind, {1, 1, 1}, 1, 30);
    m.entry(1, 1, 1, 1, std::vector<float>(static_cast<std::size_t>(m.LIST.NVALUES() - 3), 1.0f));
    m.S.NLIST = 0;
    m.BUFF.fill(-9.0f);
    table = BudgetTable{};
    table.BUDNEXT = 1;
    table.BUDVALS(1, 1) = 5;
    table.BUDVALS(2, 1) = 6;
    table.BUDVALS(3, 1) = 1;
    table.BUDVALS(4, 1) = 1;
    m.budget(table, 1.0f, 1);
    // No announcement, no record, BUFF untouched; both rates 0 and the volumes as they were.
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{});
    EXPECT_EQ(bytes("cbc.dat"), "");
    EXPECT_EQ(cell_values(m.BUFF), std::vector<float>{-9.0f});
    EXPECT_EQ(entry(1), (std::vector<float>{5, 6, 0, 0}));
    EXPECT_EQ(name(1), list_package(kind).budget_name);
  }
}

TEST_F(ListBudget, VolumesAccumulateOverSteps) {
  // A well withdrawing 3 and one injecting 2, over steps of 2 and then 0.5.
  ListModel m(ListKind::WEL1, {2, 1, 1}, 2);
  m.entry(1, 1, 1, 1, {-3});
  m.entry(2, 1, 1, 2, {2});
  table.BUDNEXT = 1;
  m.budget(table, 2.0f, 0);
  table.BUDNEXT = 1;
  m.budget(table, 0.5f, 0, 2);
  EXPECT_EQ(entry(1), (std::vector<float>{5, 7.5f, 2, 3}));
}

TEST_F(ListBudget, RatesTakeTheHeadIn32BitsAndTheDrainBooksItsProductUnrounded) {
  const struct {
    const char* what;
    ListKind kind;
    std::vector<float> first, second;  // values 4 onward of the two entries
    double first_head, second_head;
    float RATEIN, RATEOUT;
  } cases[] = {
      // 1.0E8 + 3 is 1.0E8 in 32 bits: the rate is 100000008 - 1.0E8 = 8, not 5.
      {"boundary with the narrowed head", ListKind::GHB1, {100000008.0f, 1}, {0, 0}, 1.0e8 + 3, 0, 8, 0},
      // Rates -12 and 3 x (0 - 33554436) = -100663308, which rounds to -100663312 as a RATE.
      // The drain adds the unrounded product: 12 + 100663308 = 100663320. The boundary splits
      // the rounded rate: 12 + 100663312 = 100663324, which rounds to 100663328.
      {"drain", ListKind::DRN1, {10, 6}, {0, 3}, 12, 33554436, 0, 100663320.0f},
      {"boundary", ListKind::GHB1, {10, 6}, {0, 3}, 12, 33554436, 0, 100663328.0f},
      // With no sign test a drain of negative conductance takes its rate off the outflow.
      {"drain of negative conductance", ListKind::DRN1, {10, 6}, {10, -1}, 12, 12, 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel m(c.kind, {2, 1, 1}, 2);
    m.entry(1, 1, 1, 1, c.first);
    m.entry(2, 1, 1, 2, c.second);
    m.HEADCUR(1, 1, 1) = c.first_head;
    m.HEADCUR(2, 1, 1) = c.second_head;
    table = BudgetTable{};
    table.BUDNEXT = 1;
    m.budget(table, 1.0f, 0);
    EXPECT_EQ(table.BUDVALS(3, 1), c.RATEIN);
    EXPECT_EQ(table.BUDVALS(4, 1), c.RATEOUT);
  }
}

}  // namespace
}  // namespace kestrun
