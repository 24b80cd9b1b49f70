// Starting heads, stress periods and time steps.
#include <algorithm>

#include "basepkg/bas1.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

using Outcome = FirstStepLength::Outcome;

// The units tie to files only through the order of the names passed to start, which follows the
// run's first use of each unit. That is why basic.txt comes first in the bas1_stress tests and
// listing.txt first in the bas1_read_prepare tests.
constexpr std::int32_t LISTUNIT = 4;
constexpr std::int32_t BASUNIT = 1;

// For a multiplier m other than 1 the expected length is PERIODLEN x (1 - m) / (1 - m^NSTEPS); for
// m = 1 it is PERIODLEN / NSTEPS. With 3.0e38, 2 steps and m = -0.5 this is 3.0e38 x 1.5 / 0.75 =
// 6e38, beyond a 32-bit real. Zero steps must give NoSteps even with m = 2, where the power is 1
// as well, so that outcome takes precedence over PowerIsOne.
TEST(Bas1FirstStepLength, PeriodLengthStepsAndMultiplier) {
  const struct {
    float PERIODLEN;
    std::int32_t NSTEPS;
    float STEPMULT;
    Outcome outcome;
    float DELT;
  } cases[] = {
      {10.0f, 4, 1.0f, Outcome::Computed, 2.5f},
      // 10 / (1 + 1.00000011920928955) = 4.9999997019..., nearest 32-bit real 0x409FFFFF; the
      // plain division would give 5.
      {10.0f, 2, 1.0000001f, Outcome::Computed, 4.999999523162842f},
      {10.0f, 1, 3.0f, Outcome::Computed, 10.0f},
      {10.0f, 3, 2.0f, Outcome::Computed, 1.4285714626312256f},  // 10/7
      {10.0f, -2, 1.0f, Outcome::Computed, -5.0f},
      {10.0f, 0, 1.0f, Outcome::NoSteps, 0.0f},
      {10.0f, 0, 2.0f, Outcome::NoSteps, 0.0f},
      {10.0f, 2, -1.0f, Outcome::PowerIsOne, 0.0f},
      {10.0f, 40, 10.0f, Outcome::OutsideRange, 0.0f},    // power 1e40
      {10.0f, -200, 0.5f, Outcome::OutsideRange, 0.0f},   // power 2^200
      {10.0f, -3, 0.0f, Outcome::OutsideRange, 0.0f},     // power 1 / 0
      {3.0e38f, 2, -0.5f, Outcome::OutsideRange, 0.0f},   // result 6e38
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.PERIODLEN << " " << c.NSTEPS << " " << c.STEPMULT);
    const FirstStepLength first = bas1_first_step_length(c.PERIODLEN, c.NSTEPS, c.STEPMULT);
    EXPECT_EQ(first.outcome, c.outcome);
    // DELT is compared for computed lengths only; for the other outcomes the table's 0 is not a
    // promise about the field. The comparison is exact, so an error of one unit in the last place
    // fails.
    if (c.outcome == Outcome::Computed) {
      EXPECT_EQ(first.DELT, c.DELT);
    }
  }
}

TEST(Bas1Advance, StepLengthsAndElapsedTimesAreRoundedTo32Bits) {
  // Period of length 10 in 3 steps with multiplier 2: 10/7, 20/7, 40/7.
  WorkArray X(6);
  // A double takes two 32-bit elements of X: the two current heads fill elements 1 to 4 and the
  // two previous heads 5 and 6, which is why X has 6.
  Grid<double> HEADCUR(X.doubles(1, 2), 2, 1);
  Grid<float> HEADPREV(X.reals(5, 2), 2, 1);
  // The excess 1.0e-12 is far below the spacing of 32-bit reals near 1, so the copy in HEADPREV
  // must be exactly 1.
  HEADCUR(1, 1, 1) = 1.0 + 1.0e-12;
  HEADCUR(2, 1, 1) = 1.0e30;
  const Dims dims{2, 1, 1};
  float DELT = 1.4285714626312256f, SIMTIME = 100.0f, PERIODTIME = 0.0f;
  const float STEPMULT = 2.0f;
  const float lengths[] = {1.4285714626312256f, 2.857142925262451f, 5.714285850524902f};
  // The second sum, 1.4285714626312256 + 2.857142925262451 = 4.2857143878936766, lies midway
  // between two 32-bit reals and goes to the even one.
  const float period_times[] = {1.4285714626312256f, 4.285714149475098f, 10.0f};
  const float sim_times[] = {101.42857360839844f, 104.28571319580078f, 110.0f};
  for (std::int32_t STEPNO = 1; STEPNO <= 3; ++STEPNO) {
    // DELT, SIMTIME and PERIODTIME carry over from call to call, so the steps must run in order.
    // Step 1 uses DELT as given; each later step first multiplies it by STEPMULT.
    bas1_advance(DELT, STEPMULT, SIMTIME, PERIODTIME, HEADCUR, HEADPREV, STEPNO, dims);
    EXPECT_EQ(DELT, lengths[STEPNO - 1]);
    EXPECT_EQ(PERIODTIME, period_times[STEPNO - 1]);
    EXPECT_EQ(SIMTIME, sim_times[STEPNO - 1]);
  }
  EXPECT_EQ(HEADPREV(1, 1, 1), 1.0f);
  EXPECT_EQ(HEADPREV(2, 1, 1), 1.0e30f);
}

class Bas1Stress : public RunFixture {};

TEST_F(Bas1Stress, PeriodHeaderShowsTheFirstStepLength) {
  // The record has three fields of ten characters: period length, number of steps and multiplier.
  write_file("basic.txt", "      10.0         3       2.0\n");
  start({"basic.txt", "listing.txt"});
  std::int32_t NSTEPS = 0;
  // PERIODTIME starts at 7 so that the reset to 0 at the start of a period can be seen.
  float DELT = 0.0f, STEPMULT = 0.0f, PERIODTIME = 7.0f;
  const std::int32_t PERIODNO = 1;
  bas1_stress(NSTEPS, DELT, STEPMULT, PERIODTIME, PERIODNO, BASUNIT, LISTUNIT);
  EXPECT_EQ(NSTEPS, 3);
  EXPECT_EQ(STEPMULT, 2.0f);
  EXPECT_EQ(DELT, 1.4285714626312256f);
  EXPECT_EQ(PERIODTIME, 0.0f);
  // The leading "1" is the Fortran carriage control for a new page. The four blanks after 10.00000
  // and 1.428571 are where a G format would put an exponent.
  const std::vector<std::string> expected = {
      "1" + blanks(51) + "STRESS PERIOD NO.   1, LENGTH =   10.00000    ",
      blanks(52) + repeat('-', 46),
      "",
      blanks(52) + "NUMBER OF TIME STEPS =     3",
      "",
      blanks(53) + "MULTIPLIER FOR DELT =     2.000",
      "",
      blanks(50) + "INITIAL TIME STEP SIZE =   1.428571    ",
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

// The listing must hold the message alone, which shows that the length is checked before any
// header line is written. In the last case the power is 100^50 = 1e100.
TEST_F(Bas1Stress, StepLengthThatCannotBeComputedEndsTheRunBeforeTheHeader) {
  const struct {
    const char* record;
    const char* message;
  } cases[] = {
      {"      10.0         0       1.0", "STRESS PERIOD 12: TIME STEP LENGTH CANNOT BE COMPUTED WITH 0 TIME STEPS"},
      {"      10.0         4      -1.0",
       "STRESS PERIOD 12: TIME STEP LENGTH CANNOT BE COMPUTED: MULTIPLIER TO THE POWER NSTEPS IS 1"},
      {"      10.0        50     100.0", "STRESS PERIOD 12: TIME STEP LENGTH IS OUTSIDE THE REAL RANGE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    write_file("basic.txt", std::string(c.record) + "\n");
    start({"basic.txt", "listing.txt"});
    std::int32_t NSTEPS = 0;
    float DELT = 0.0f, STEPMULT = 0.0f, PERIODTIME = 0.0f;
    const std::int32_t PERIODNO = 12;
    EXPECT_EQ(run([&] { bas1_stress(NSTEPS, DELT, STEPMULT, PERIODTIME, PERIODNO, BASUNIT, LISTUNIT); }), 1);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{std::string(" ") + c.message});
    EXPECT_NE(err_text().find(std::string(c.message) + "\r\n"), std::string::npos);
  }
}

// The arrays of a one-layer model of NCOLS cells in a work array of their own.
struct OneLayer {
  // X is laid out in 32-bit elements: HEADCUR takes 2 x NCOLS, HEADPREV and IBOUND NCOLS each,
  // IOFLG 4, and HEADSTART the last NCOLS. For NCOLS = 2 these are elements 1-4, 5-6, 7-8, 9-12
  // and 13-14, so the size is 5 x 2 + 4 = 14. A change to one part moves the offsets of those
  // after it.
  explicit OneLayer(std::int32_t NCOLS)
      : dims{NCOLS, 1, 1},
        X(5 * NCOLS + 4),
        HEADCUR(X.doubles(1, NCOLS), NCOLS, 1),
        HEADPREV(X.reals(2 * NCOLS + 1, NCOLS), NCOLS, 1),
        IBOUND(X.ints(3 * NCOLS + 1, NCOLS), NCOLS, 1),
        IOFLG(X.ints(4 * NCOLS + 1, 4), 1) {}
  // Runs bas1_read_prepare; HEADSTART is kept in the last NCOLS elements when SAVESTART is not 0.
  void read_prepare(std::int32_t SAVESTART, std::int32_t OCUNIT) {
    HEADSTART = Grid<float>(X.reals(4 * dims.NCOLS + 5, SAVESTART != 0 ? dims.NCOLS : 0), dims.NCOLS, 1);
    const std::int32_t NCELLS = dims.NCOLS;
    bas1_read_prepare(IBOUND, HEADCUR, HEADSTART, HEADPREV, SAVESTART, BASUNIT, TITLE, dims, NCELLS, BUDVALS, IOFLG,
                      OCUNIT, codes, LISTUNIT);
  }
  Dims dims;
  // Members are initialized in the order of declaration, so X has to stay ahead of the grids and
  // flags that are built from it.
  WorkArray X;
  Grid<double> HEADCUR;
  Grid<float> HEADPREV;
  Grid<std::int32_t> IBOUND;
  OutputFlags IOFLG;
  Grid<float> HEADSTART;
  BudgetValues BUDVALS;
  // The codes start at 5 so that a test can tell those that bas1_read_prepare resets from those it
  // leaves alone.
  OutputCodes codes{5, 5, 5, 5};
  Title TITLE{};
};

class Bas1ReadPrepare : public RunFixture {};

TEST_F(Bas1ReadPrepare, NoFlowCellsStartAtTheNoFlowHead) {
  // One layer of two cells: variable head and no flow; both start at 50.
  write_file("basic.txt",
             "         1         0(2I3)                       -1\n"
             "  1  0\n"
             "     999.0\n"
             "         0      50.0\n");
  start({"listing.txt", "basic.txt"});
  OneLayer m(2);
  // These two entries are made non-zero beforehand, so the zeros expected below can only come from
  // bas1_read_prepare clearing them.
  m.BUDVALS(1, 1) = 7.0f;
  m.BUDVALS(4, 20) = 7.0f;
  m.TITLE.fill('T');
  m.read_prepare(1, 0);
  EXPECT_EQ(m.HEADCUR(1, 1, 1), 50.0);
  // Only the current head of the no-flow cell is replaced by 999; the previous and the saved
  // starting heads keep the 50 that was read.
  EXPECT_EQ(m.HEADCUR(2, 1, 1), 999.0);
  EXPECT_EQ(m.HEADPREV(2, 1, 1), 50.0f);
  EXPECT_EQ(m.HEADSTART(2, 1, 1), 50.0f);
  EXPECT_EQ(m.BUDVALS(1, 1), 0.0f);
  EXPECT_EQ(m.BUDVALS(4, 20), 0.0f);
  EXPECT_EQ(m.codes.HEADFMT, 0);
  EXPECT_EQ(m.codes.HEADUNIT, 5);  // save units are set only by an output-control file

  const std::vector<std::string> listing = lines("listing.txt");
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(listing.front(), "1" + repeat('T', 128));
  EXPECT_NE(std::find(listing.begin(), listing.end(),
                      "0AQUIFER HEAD WILL BE SET TO  999.00     AT ALL NO-FLOW NODES (IBOUND=0)."),
            listing.end());

  // From the first time step on, the previous heads are the current ones.
  float DELT = 1.0f, SIMTIME = 0.0f, PERIODTIME = 0.0f;
  // HEADPREV changes from 50 to 999 here because bas1_advance copies HEADCUR into it, while
  // HEADSTART has elements of its own and must not follow.
  bas1_advance(DELT, 1.0f, SIMTIME, PERIODTIME, m.HEADCUR, m.HEADPREV, 1, m.dims);
  EXPECT_EQ(m.HEADPREV(2, 1, 1), 999.0f);
  EXPECT_EQ(m.HEADSTART(2, 1, 1), 50.0f);
}

// The head is printed in 11 characters: 999.00 in the test above takes one leading blank, six
// characters and four trailing blanks. A value that does not fit fills the field with asterisks,
// and the text after it keeps its column.
TEST_F(Bas1ReadPrepare, NoFlowHeadTooWideForItsFieldPrintsAsterisks) {
  write_file("basic.txt",
             "         0         1\n"
             "   -1.0E30\n"
             "         0       1.0\n");
  start({"listing.txt", "basic.txt"});
  OneLayer m(1);
  m.read_prepare(0, -3);
  const std::vector<std::string> listing = lines("listing.txt");
  EXPECT_NE(std::find(listing.begin(), listing.end(),
                      "0AQUIFER HEAD WILL BE SET TO " + repeat('*', 11) + " AT ALL NO-FLOW NODES (IBOUND=0)."),
            listing.end());
}

}  // namespace
}  // namespace kestrun
