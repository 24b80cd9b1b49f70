// The budget-entry protocol, the budget table and the time summary.
#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// Checks three parts of the end-of-step accounting: filling budget entries, printing them as a
// table, and converting and printing elapsed times. An entry call fills the slot BUDNEXT points to
// and moves BUDNEXT on, so BUDNEXT has to be set before the first call and rewound for a new step.
// The table covers the slots below BUDNEXT, with volumes in rows 1 and 2 of BUDVALS and rates in
// rows 3 and 4. The printing tests compare whole listing lines, so column positions and
// carriage-control characters matter as much as the figures.
constexpr std::int32_t LISTUNIT = 4;

TEST(BudgetEntry, RatesAreAssignedAndVolumesAccumulateFromStepToStep) {
  BudgetTable budget;
  budget.BUDNEXT = 1;
  budget_entry_from_rates(budget, "           WELLS", 2.0f, 0.5f, 10.0f);
  EXPECT_EQ(budget.BUDNEXT, 2);
  // Rewinding to slot 1 plays the part of the next time step: the same term lands on the same
  // entry, so its inflow volume grows to 2 * 10 + 3 * 5 = 35 while its rate is replaced by 3.
  // Without the rewind the second call would fill entry 2.
  budget.BUDNEXT = 1;
  budget_entry_from_rates(budget, "           WELLS", 3.0f, 0.0f, 5.0f);
  EXPECT_EQ(budget.BUDNEXT, 2);
  EXPECT_EQ(std::string(budget.BUDNAMES(1), 16), "           WELLS");
  EXPECT_EQ(budget.BUDVALS(1, 1), 35.0f);
  EXPECT_EQ(budget.BUDVALS(2, 1), 5.0f);
  EXPECT_EQ(budget.BUDVALS(3, 1), 3.0f);
  EXPECT_EQ(budget.BUDVALS(4, 1), 0.0f);
}

TEST(BudgetEntry, VolumeIsFormedInExtendedPrecisionAndRoundedOnce) {
  // 8192 + (1 + 2^-12)^2 = 8193 + 2^-11 + 2^-24 rounds up to 8193 + 2^-10; a product rounded
  // to 32 bits first (1 + 2^-11) would leave an exact tie, rounded to 8193.
  BudgetTable budget;
  budget.BUDNEXT = 3;
  // From 8192 to 16384 neighbouring 32-bit values lie 2^-10 apart, so this starting volume puts
  // the 2^-11 of the product on exactly half a step and lets the last 2^-24 decide the rounding.
  budget.BUDVALS(1, 3) = 8192.0f;
  budget.BUDVALS(2, 3) = 8192.0f;
  const float rate = 1.000244140625f, DELT = 1.000244140625f;
  budget_entry_from_rates(budget, "   CONSTANT HEAD", rate, rate, DELT);
  EXPECT_EQ(budget.BUDVALS(1, 3), 8193.0009765625f);
  EXPECT_EQ(budget.BUDVALS(2, 3), 8193.0009765625f);
  EXPECT_EQ(budget.BUDNEXT, 4);
}

TEST(BudgetEntry, TermsWithoutInflowKeepOrClearTheirInflowVolume) {
  BudgetTable budget;
  budget.BUDVALS(1, 1) = 4.0f;
  budget.BUDVALS(1, 2) = 4.0f;
  budget.BUDNEXT = 1;
  // BUDNEXT is not reset between the two calls, so they fill entries 1 and 2. The inflow rate is
  // zero in both; only the last argument decides whether the 4.0 already stored survives. Outflow
  // accumulates either way, 2 * 3 = 6 and 1 * 3 = 3.
  budget_entry_from_rates(budget, "          DRAINS", 0.0f, 2.0f, 3.0f, InflowVolume::Untouched);
  budget_entry_from_rates(budget, "              ET", 0.0f, 1.0f, 3.0f, InflowVolume::Cleared);
  EXPECT_EQ(budget.BUDVALS(1, 1), 4.0f);
  EXPECT_EQ(budget.BUDVALS(2, 1), 6.0f);
  EXPECT_EQ(budget.BUDVALS(1, 2), 0.0f);
  EXPECT_EQ(budget.BUDVALS(2, 2), 3.0f);
  EXPECT_EQ(budget.BUDNEXT, 3);
}

TEST(BudgetEntry, StorageTermTurnsVolumesIntoRates) {
  BudgetTable budget;
  budget.BUDNEXT = 1;
  budget.BUDVALS(1, 1) = 1.0f;
  // Here the arguments are volumes for a step of length 3: they are added as they stand (1 + 1 = 2
  // in, 0 + 2 = 2 out) and divided by the length for the rates, 1/3 and 2/3 rounded to 32 bits.
  budget_entry_from_volumes(budget, "         STORAGE", 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(budget.BUDVALS(1, 1), 2.0f);
  EXPECT_EQ(budget.BUDVALS(2, 1), 2.0f);
  EXPECT_EQ(budget.BUDVALS(3, 1), 0.3333333432674408f);
  EXPECT_EQ(budget.BUDVALS(4, 1), 0.6666666865348816f);
  EXPECT_EQ(std::string(budget.BUDNAMES(1), 16), "         STORAGE");
}

class Bas1BudgetTable : public RunFixture {};

// The lines of the table down to the rates' block heading, for time step 1 of period 2.
std::vector<std::string> table_head() {
  // Ten lines, indexes 0 to 9, so the first inflow entry of a table is listing[10]. A leading 0 is
  // the Fortran carriage control for double spacing.
  return {
      "0",
      "",
      "",
      blanks(30) + "VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF TIME STEP  1 IN STRESS PERIOD  2",
      blanks(30) + repeat('-', 77),
      "0" + blanks(19) + "CUMULATIVE VOLUMES" + blanks(6) + "L**3" + blanks(37) + "RATES FOR THIS TIME STEP" + blanks(6) + "L**3/T",
      blanks(20) + repeat('-', 18) + blanks(47) + repeat('-', 24),
      "",
      blanks(26) + "IN:" + blanks(68) + "IN:",
      blanks(26) + "---" + blanks(68) + "---",
  };
}

// Adds no padding of its own: name must already be 16 characters wide and each figure 14, or the
// right-hand column shifts.
std::string entry_line(const std::string& name, const std::string& volume, const std::string& rate) {
  return " " + blanks(18) + name + " =" + volume + blanks(39) + name + " =" + rate;
}

TEST_F(Bas1BudgetTable, AllInflowAndNoFlowAtAll) {
  // Volumes: all in (200.00). Rates: nothing in or out (no discrepancy, .00).
  BudgetTable budget;
  budget.BUDNAMES.set(1, "           WELLS");
  budget.BUDNAMES.set(2, "        RECHARGE");
  budget.BUDVALS(1, 1) = 100.0f;
  budget.BUDVALS(1, 2) = 50.0f;
  // BUDNEXT is the first free slot, so 3 prints entries 1 and 2. The discrepancy is 100 * (in -
  // out) / ((in + out) / 2): 100 * 150 / 75 = 200.00 for the volumes. For the rates that quotient
  // would be 0 / 0, and .00 is expected instead.
  budget.BUDNEXT = 3;
  start({"listing.txt"});
  bas1_budget_table(budget, 1, 2, LISTUNIT);

  const std::string zero = "    .00000    ";
  std::vector<std::string> expected = table_head();
  for (const std::string& line : std::vector<std::string>{
           entry_line("           WELLS", "    100.00    ", zero),
           entry_line("        RECHARGE", "    50.000    ", zero),
           "0" + blanks(26) + "TOTAL IN =    150.00    " + blanks(47) + "TOTAL IN =" + zero,
           "0" + blanks(24) + "OUT:" + blanks(67) + "OUT:",
           blanks(25) + "----" + blanks(67) + "----",
           entry_line("           WELLS", zero, zero),
           entry_line("        RECHARGE", zero, zero),
           "0" + blanks(25) + "TOTAL OUT =" + zero + blanks(46) + "TOTAL OUT =" + zero,
           "0" + blanks(26) + "IN - OUT =    150.00    " + blanks(47) + "IN - OUT =" + zero,
           "0" + blanks(15) + "PERCENT DISCREPANCY =" + blanks(14) + "200.00" + blanks(30) + "PERCENT DISCREPANCY =" + blanks(17) + ".00",
           "",
           "",
           "",
       })
    expected.push_back(line);
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST_F(Bas1BudgetTable, AllOutflowAndAnUnevenBalance) {
  // Volumes: all out (-200.00). Rates: 3 in, 1 out: 2 / 2 = 100.00.
  BudgetTable budget;
  budget.BUDNAMES.set(1, "   RIVER LEAKAGE");
  // Only outflow has volume, so the discrepancy takes the opposite limit: 100 * (0 - 0.25) / 0.125
  // = -200.00.
  budget.BUDVALS(2, 1) = 0.25f;
  budget.BUDVALS(3, 1) = 3.0f;
  budget.BUDVALS(4, 1) = 1.0f;
  budget.BUDNEXT = 2;
  start({"listing.txt"});
  bas1_budget_table(budget, 1, 2, LISTUNIT);
  const std::vector<std::string> listing = lines("listing.txt");
  // Ten heading lines, two lines for the single entry, six lines of totals and headings, and three
  // closing blanks; the indexes below depend on this count.
  ASSERT_EQ(listing.size(), 21u);
  EXPECT_EQ(listing[10], entry_line("   RIVER LEAKAGE", "    .00000    ", "    3.0000    "));
  EXPECT_EQ(listing[14], entry_line("   RIVER LEAKAGE", "    .25000    ", "    1.0000    "));
  EXPECT_EQ(listing[16], "0" + blanks(26) + "IN - OUT =   -.25000    " + blanks(47) + "IN - OUT =    2.0000    ");
  EXPECT_EQ(listing[17], "0" + blanks(15) + "PERCENT DISCREPANCY =" + blanks(13) + "-200.00" + blanks(30) +
                             "PERCENT DISCREPANCY =" + blanks(14) + "100.00");
}

TEST_F(Bas1BudgetTable, TotalsAreRoundedAfterEveryAddition) {
  // 2^24 + 1 + 1 in 32-bit steps stays 2^24 (each addition is a tie rounded to even).
  BudgetTable budget;
  for (std::int32_t L = 1; L <= 3; ++L) budget.BUDNAMES.set(L, "           WELLS");
  budget.BUDVALS(3, 1) = 16777216.0f;
  budget.BUDVALS(3, 2) = 1.0f;
  budget.BUDVALS(3, 3) = 1.0f;
  // An outflow of exactly 2^24 exposes the inflow sum: added in wider precision it would be 2^24 +
  // 2 and IN - OUT would print 2.0000. The percentage would round to .00 in both cases, so the
  // difference line is the one that tells.
  budget.BUDVALS(4, 1) = 16777216.0f;
  budget.BUDNEXT = 4;
  start({"listing.txt"});
  bas1_budget_table(budget, 1, 2, LISTUNIT);
  const std::vector<std::string> listing = lines("listing.txt");
  ASSERT_EQ(listing.size(), 25u);
  // The rates balance exactly once rounded: no difference, no discrepancy.
  EXPECT_EQ(listing[20], "0" + blanks(26) + "IN - OUT =    .00000    " + blanks(47) + "IN - OUT =    .00000    ");
  EXPECT_EQ(listing[21], "0" + blanks(15) + "PERCENT DISCREPANCY =" + blanks(17) + ".00" + blanks(30) + "PERCENT DISCREPANCY =" +
                             blanks(17) + ".00");
}

TEST_F(Bas1BudgetTable, EmptyTablePrintsNothing) {
  BudgetTable budget;
  // BUDNEXT of 1 means no slot has been filled, and then even the heading is left out.
  budget.BUDNEXT = 1;
  start({"listing.txt"});
  bas1_budget_table(budget, 1, 1, LISTUNIT);
  EXPECT_TRUE(lines("listing.txt").empty());
}

class Bas1TimeSummary : public RunFixture {};

TEST_F(Bas1TimeSummary, UndefinedUnitPrintsModelTimes) {
  start({"listing.txt"});
  // Time unit code 0 leaves no factor to convert with, so the three times appear once each, as
  // passed in.
  bas1_time_summary(3, 2, 1.5f, 3.0f, 10.0f, 0, LISTUNIT);
  const std::vector<std::string> expected = {
      "0",
      "",
      "",
      blanks(10) + "TIME SUMMARY AT END OF TIME STEP  3 IN STRESS PERIOD  2",
      blanks(21) + "     TIME STEP LENGTH =    1.50000    ",
      blanks(21) + "   STRESS PERIOD TIME =    3.00000    ",
      blanks(21) + "TOTAL SIMULATION TIME =    10.0000    ",
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST_F(Bas1TimeSummary, YearsInEveryUnit) {
  start({"listing.txt"});
  bas1_time_summary(1, 1, 1.0f, 1.0f, 1.0f, 5, LISTUNIT);
  // One year is 365.25 days: 8766 hours, 525960 minutes, 31557600 seconds. The seconds have more
  // integer digits than the six significant ones printed, which forces the exponent form. All
  // three times are 1.0, so one string serves three rows.
  const std::string figures = std::string("    .315576E+08") + "    525960.    " + "    8766.00    " +
                              "    365.250    " + "    1.00000    ";
  const std::vector<std::string> expected = {
      "0",
      "",
      "",
      blanks(10) + "TIME SUMMARY AT END OF TIME STEP  1 IN STRESS PERIOD  1",
      blanks(27) + "    SECONDS        MINUTES         HOURS" + blanks(10) + "DAYS           YEARS",
      blanks(27) + repeat('-', 75),
      "      TIME STEP LENGTH" + blanks(5) + figures,
      "    STRESS PERIOD TIME" + blanks(5) + figures,
      " TOTAL SIMULATION TIME" + blanks(5) + figures,
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST(Bas1TimeInUnits, TheChainOfDivisionsCarriesUnroundedQuotients) {
  // 181.8434906 days = 15711278 s. Its days come back as the 32-bit value itself; rounding the
  // hours before dividing them by 24 would give 181.843506 (printed 181.844).
  const TimeInUnits t = bas1_time_in_units(181.84349060058594f, 86400.0f);
  // The product is about 15711277.59, stored as 15711278 because 32-bit values of this size are
  // whole numbers. The hours are 15711278 / 3600 = 4364.24389 rounded once; dividing the stored
  // minutes by 60 would give 4364.24414 instead.
  EXPECT_EQ(t.seconds, 15711278.0f);
  EXPECT_EQ(t.minutes, 261854.640625f);
  EXPECT_EQ(t.hours, 4364.24365234375f);
  EXPECT_EQ(t.days, 181.84349060058594f);
  EXPECT_EQ(t.years, 0.4978603422641754f);
}

}  // namespace
}  // namespace kestrun
