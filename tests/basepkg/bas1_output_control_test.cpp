// Output control: the defaults, the file, and the decisions of every time step.
#include "basepkg/bas1.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// Checks how output choices are made, first once for the run and then for each time step. The
// setup routine either installs defaults or, for a positive unit number, reads print formats and
// save units from the file; the step routine then sets the head/drawdown, budget and cell-by-cell
// flags and may replace the layer flags in IOFLG. Setup has to come first with a file, because
// both routines read the same file in sequence. IOFLG persists between steps, which is what makes
// reuse of earlier values possible.
constexpr std::int32_t LISTUNIT = 4;

class Bas1OutputControl : public RunFixture {
 protected:
  Bas1OutputControl() : X(64) {}
  // Each call returns a view of the same elements of X, so flags left by one view are still there
  // in the next. The 64 elements are room for 16 layers.
  OutputFlags flags(std::int32_t NLAYERS) { return OutputFlags(X.ints(1, 4 * NLAYERS), NLAYERS); }
  WorkArray X;
};

TEST_F(Bas1OutputControl, DefaultsPrintHeadsAndDrawdownsWhenStartingHeadsAreKept) {
  for (std::int32_t SAVESTART : {0, 1}) {
    SCOPED_TRACE(SAVESTART);
    start({"listing.txt"});
    const std::int32_t NLAYERS = 3, OCUNIT = 0;
    OutputFlags IOFLG = flags(NLAYERS);
    for (std::int32_t K = 1; K <= NLAYERS; ++K)
      for (std::int32_t c = 1; c <= 4; ++c) IOFLG(K, c) = 9;
    OutputCodes codes{4, 4, 4, 4};
    bas1_output_control_setup(NLAYERS, SAVESTART, IOFLG, OCUNIT, LISTUNIT, codes);
    for (std::int32_t K = 1; K <= NLAYERS; ++K) {
      EXPECT_EQ(IOFLG(K, 1), 1);
      // Drawdown needs starting heads, so its default print flag equals SAVESTART; printing it
      // without them would stop the run.
      EXPECT_EQ(IOFLG(K, 2), SAVESTART);
      EXPECT_EQ(IOFLG(K, 3), 0);
      EXPECT_EQ(IOFLG(K, 4), 0);
    }
    EXPECT_EQ(codes.HEADFMT, 0);
    EXPECT_EQ(codes.DDNFMT, 0);
    std::vector<std::string> expected = {
        "0DEFAULT OUTPUT CONTROL -- THE FOLLOWING OUTPUT COMES AT THE END OF EACH STRESS PERIOD:",
        " TOTAL VOLUMETRIC BUDGET",
        blanks(11) + "HEAD",
    };
    if (SAVESTART != 0) expected.push_back(blanks(11) + "DRAWDOWN");
    EXPECT_EQ(lines("listing.txt"), expected);
  }
}

TEST_F(Bas1OutputControl, DefaultDecisionsForceOutputAtThePeriodEndAndAtNonConvergence) {
  const struct {
    std::int32_t CONVFLAG, STEPNO, NSTEPS, out;
  } cases[] = {{1, 1, 3, 0}, {1, 3, 3, 1}, {0, 1, 3, 1}, {0, 3, 3, 1}};
  start({"listing.txt"});
  for (const auto& c : cases) {
    OutputFlags IOFLG = flags(1);
    // The 7s show that all three results are assigned even when the answer is 0.
    std::int32_t HDOUTFLAG = 7, BUDOUTFLAG = 7, ICBCFL = 7;
    // Zero and negative units both mean that there is no file. Output is then due at the last step
    // of the period or at a failure: step 1 of 3 gives 0 if converged and 1 if not.
    for (std::int32_t OCUNIT : {0, -12}) {
      bas1_output_control(c.NSTEPS, c.STEPNO, c.CONVFLAG, IOFLG, 1, BUDOUTFLAG, ICBCFL, HDOUTFLAG, OCUNIT, LISTUNIT);
      EXPECT_EQ(HDOUTFLAG, c.out);
      EXPECT_EQ(BUDOUTFLAG, c.out);
      EXPECT_EQ(ICBCFL, 0);
    }
  }
  EXPECT_TRUE(lines("listing.txt").empty());
}

TEST_F(Bas1OutputControl, FileGivesCodesUnitsAndFlagsStepByStep) {
  write_file("oc.txt",
             "         3        -2        30         0\n"
             // step 1: reuse (all flags still 0)
             "        -1         1         0         0\n"
             // step 2: one record for all layers; a flag too wide for its echo field
             "         0         1         0       100\n"
             "         1         0         1        -1\n"
             // step 3, the last of its period: one record per layer for any positive code
             "         7         0         0         0\n"
             "         1         2         3         4\n"
             "         5         6         7         8\n"
             "         9        10        11        12\n"
             // step 4, not converged
             "        -1         0         0         0\n");
  start({"oc.txt", "listing.txt"});
  const std::int32_t NLAYERS = 3, SAVESTART = 1, OCUNIT = 7, NSTEPS = 3;
  OutputFlags IOFLG = flags(NLAYERS);
  OutputCodes codes;
  bas1_output_control_setup(NLAYERS, SAVESTART, IOFLG, OCUNIT, LISTUNIT, codes);
  EXPECT_EQ(codes.HEADFMT, 3);
  EXPECT_EQ(codes.DDNFMT, -2);
  EXPECT_EQ(codes.HEADUNIT, 30);
  EXPECT_EQ(codes.DDNUNIT, 0);
  // Setup clears the flags when a file is in use, so a first step that asks for reuse selects no
  // layer.
  EXPECT_EQ(IOFLG(1, 1), 0);

  std::int32_t HDOUTFLAG = 0, BUDOUTFLAG = 0, ICBCFL = 0;
  const auto step = [&](std::int32_t STEPNO, std::int32_t CONVFLAG) {
    bas1_output_control(NSTEPS, STEPNO, CONVFLAG, IOFLG, NLAYERS, BUDOUTFLAG, ICBCFL, HDOUTFLAG, OCUNIT, LISTUNIT);
  };
  // Each call consumes one step record and any flag records its code asks for, so these calls must
  // keep the order of the file. A negative code reads no flags, zero reads one record for all
  // layers, and a positive code reads one per layer.
  step(1, 1);
  EXPECT_EQ(HDOUTFLAG, 1);
  EXPECT_EQ(BUDOUTFLAG, 0);
  for (std::int32_t K = 1; K <= NLAYERS; ++K) EXPECT_EQ(IOFLG(K, 1), 0);

  step(2, 1);
  // The value is stored in full although its two-character echo in the listing overflows to **.
  EXPECT_EQ(ICBCFL, 100);
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    EXPECT_EQ(IOFLG(K, 1), 1);
    EXPECT_EQ(IOFLG(K, 4), -1);
  }

  step(3, 1);
  EXPECT_EQ(HDOUTFLAG, 0);
  // The file gave 0, and the listing still echoes that 0, so forcing happens after the echo. With
  // a file only the budget is forced; HDOUTFLAG keeps the value it was given.
  EXPECT_EQ(BUDOUTFLAG, 1);  // forced at the end of the period
  EXPECT_EQ(IOFLG(1, 1), 1);
  EXPECT_EQ(IOFLG(2, 3), 7);
  EXPECT_EQ(IOFLG(3, 4), 12);

  // Step 1 of 3 is not the end of the period, so non-convergence alone forces the budget here. The
  // -1 in the record keeps the layer flags of the previous call, hence the 12.
  step(1, 0);
  EXPECT_EQ(BUDOUTFLAG, 1);  // forced at a step that did not converge
  EXPECT_EQ(IOFLG(3, 4), 12);

  const std::vector<std::string> expected = {
      "0HEAD PRINT FORMAT IS FORMAT NUMBER   3    DRAWDOWN PRINT FORMAT IS FORMAT NUMBER  -2",
      "0HEADS WILL BE SAVED ON UNIT 30    DRAWDOWNS WILL BE SAVED ON UNIT  0",
      "0OUTPUT CONTROL IS SPECIFIED EVERY TIME STEP",
      "0HEAD/DRAWDOWN PRINTOUT FLAG = 1     TOTAL BUDGET PRINTOUT FLAG = 0     CELL-BY-CELL FLOW TERM FLAG = 0",
      " REUSING PREVIOUS VALUES OF IOFLG",
      "0HEAD/DRAWDOWN PRINTOUT FLAG = 1     TOTAL BUDGET PRINTOUT FLAG = 0     CELL-BY-CELL FLOW TERM FLAG =**",
      "0OUTPUT FLAGS FOR ALL LAYERS ARE THE SAME:",
      "   HEAD    DRAWDOWN  HEAD  DRAWDOWN",
      " PRINTOUT  PRINTOUT  SAVE    SAVE",
      " " + repeat('-', 34),
      "     1         0       1      -1",
      "0HEAD/DRAWDOWN PRINTOUT FLAG = 0     TOTAL BUDGET PRINTOUT FLAG = 0     CELL-BY-CELL FLOW TERM FLAG = 0",
      "0OUTPUT FLAGS FOR EACH LAYER:",
      "          HEAD    DRAWDOWN  HEAD  DRAWDOWN",
      " LAYER  PRINTOUT  PRINTOUT  SAVE    SAVE",
      " " + repeat('-', 41),
      "    1       1         2       3       4",
      "    2       5         6       7       8",
      "    3       9        10      11      12",
      "0HEAD/DRAWDOWN PRINTOUT FLAG = 0     TOTAL BUDGET PRINTOUT FLAG = 0     CELL-BY-CELL FLOW TERM FLAG = 0",
      " REUSING PREVIOUS VALUES OF IOFLG",
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST_F(Bas1OutputControl, MissingStepRecordEndsTheRunWithEndOfFile) {
  write_file("oc.txt", "         0         0         0         0\n");
  start({"oc.txt", "listing.txt"});
  OutputFlags IOFLG = flags(1);
  OutputCodes codes;
  std::int32_t HDOUTFLAG = 0, BUDOUTFLAG = 0, ICBCFL = 0;
  const std::int32_t OCUNIT = 7;
  // Setup uses up the only record, so the step routine meets the end of the file on its first
  // read. That ends the run with status 1, and no defaults are substituted.
  bas1_output_control_setup(1, 0, IOFLG, OCUNIT, LISTUNIT, codes);
  EXPECT_EQ(run([&] { bas1_output_control(1, 1, 1, IOFLG, 1, BUDOUTFLAG, ICBCFL, HDOUTFLAG, OCUNIT, LISTUNIT); }), 1);
  EXPECT_NE(err_text().find("run-time error F6501"), std::string::npos);
}

}  // namespace
}  // namespace kestrun
