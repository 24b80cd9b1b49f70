// SIP1's allotment, reading phase, iteration parameters and seeds, and the listing of its
// summary line and head-change table.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/solvers/sip_model.h"

namespace kestrun {
namespace {

using namespace test_support;

// Checks the stages of the SIP1 solver against exact listing lines and exact 32-bit values.
// Allotment turns ITERMAX and NITPARM into offsets in the X array, the reading phase takes the
// controls and may fill ITERPARM from a given seed, and the seed tests work an average seed out of
// a model's conductances. The report tests then look at the summary line and the head-change table
// that end a time step. The fixtures start a run before the solver code is called, and the
// expected values are worked by hand, so a change of field width, rounding or print order shows up
// as a failure.
constexpr std::int32_t SIPUNIT = 19;

class Sip1Allocate : public RunFixture {};

TEST_F(Sip1Allocate, ReadsTheLimitsEchoesThemAndAllotsItsArrays) {
  const std::string banner =
      "0SIP1 -- STRONGLY IMPLICIT PROCEDURE SOLUTION PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 19";
  // The offsets follow from the counts: four grids of 24 cells run from 101 to 196, so LMAXCHANGE
  // is 197, LMAXCHGLOC is 197 + 50 = 247, LITERPARM is 247 + 3 * 50 = 397 and XNEXT ends at 397 +
  // 5 = 402. SIP uses 402 - 101 = 301 elements and the array 401 in total. XSIZE 401 is therefore
  // the smallest that fits and 400 is one short; the shortage adds a line to the listing, but the
  // call still returns with the same offsets. In the last case 100 does not fit the two-character
  // field and prints as asterisks.
  const struct {
    const char* record;
    std::int32_t XSIZE;
    std::vector<std::string> lines;
    std::int32_t LMAXCHANGE, LMAXCHGLOC, LITERPARM, XNEXT;
  } cases[] = {
      // 2 x 3 x 4 = 24 cells from element 101: four grids, 50 changes, 150 locations, 5 parameters.
      {"        50         5", 50000,
       {banner, " MAXIMUM OF  50 ITERATIONS ALLOWED FOR CLOSURE", "  5 ITERATION PARAMETERS",
        "    301 ELEMENTS IN X ARRAY ARE USED BY SIP", "    401 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       197, 247, 397, 402},
      {"        50         5", 401,
       {banner, " MAXIMUM OF  50 ITERATIONS ALLOWED FOR CLOSURE", "  5 ITERATION PARAMETERS",
        "    301 ELEMENTS IN X ARRAY ARE USED BY SIP", "    401 ELEMENTS OF X ARRAY USED OUT OF    401"},
       197, 247, 397, 402},
      {"        50         5", 400,
       {banner, " MAXIMUM OF  50 ITERATIONS ALLOWED FOR CLOSURE", "  5 ITERATION PARAMETERS",
        "    301 ELEMENTS IN X ARRAY ARE USED BY SIP", "    401 ELEMENTS OF X ARRAY USED OUT OF    400",
        "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},
       197, 247, 397, 402},
      // Negative counts take no element.
      {"        -3        -1", 50000,
       {banner, " MAXIMUM OF  -3 ITERATIONS ALLOWED FOR CLOSURE", " -1 ITERATION PARAMETERS",
        "     96 ELEMENTS IN X ARRAY ARE USED BY SIP", "    196 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       197, 197, 197, 197},
      // NITPARM too wide for its field.
      {"        10       100", 50000,
       {banner, " MAXIMUM OF  10 ITERATIONS ALLOWED FOR CLOSURE", " ** ITERATION PARAMETERS",
        "    236 ELEMENTS IN X ARRAY ARE USED BY SIP", "    336 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       197, 207, 237, 337},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.record << " XSIZE " << c.XSIZE);
    write_file("sip.txt", std::string(c.record) + "\n");
    start({"listing.txt", "sip.txt"});
    // Starting at 101 rather than 1 keeps the two printed totals apart: the elements SIP takes and
    // the elements used so far differ by the 100 already allotted.
    std::int32_t XNEXT = 101;
    SipState SIP;
    SolverShared shared;
    sip1_allocate(XNEXT, c.XSIZE, SIP, shared, Dims{2, 3, 4}, SIPUNIT, LISTUNIT);
    EXPECT_EQ(lines("listing.txt"), c.lines);
    EXPECT_EQ(SIP.LFACCOL, 101);
    EXPECT_EQ(SIP.LFACROW, 125);
    EXPECT_EQ(SIP.LFACLAY, 149);
    EXPECT_EQ(SIP.LDELTAH, 173);
    EXPECT_EQ(shared.LMAXCHANGE, c.LMAXCHANGE);
    EXPECT_EQ(shared.LMAXCHGLOC, c.LMAXCHGLOC);
    EXPECT_EQ(SIP.LITERPARM, c.LITERPARM);
    EXPECT_EQ(XNEXT, c.XNEXT);
  }
}

class Sip1ReadPrepare : public RunFixture {
 protected:
  // Runs the reading phase on record 2 with ITERMAX and NITPARM as the allotment left them;
  // returns the run's exit status, or -1 when the phase returns.
  int read(const std::string& record, std::int32_t ITERMAX, std::int32_t NITPARM) {
    // The record is a whole control line in fixed columns, so the padding inside each test string
    // is part of the input.
    write_file("sip.txt", record + "\n");
    start({"sip.txt", "listing.txt"});
    shared.ITERMAX = ITERMAX;
    SIP.NITPARM = NITPARM;
    parameters = WorkArray(20);
    // The view must be taken after the new work array is in place, since it points into that
    // storage. A negative NITPARM is clamped to 0 and gives an empty view, so the refusal of such
    // counts can be tested without asking for a view of negative length.
    ITERPARM = parameters.reals(1, std::max(NITPARM, 0));
    // The 7s mark elements that the reading phase did not write. A run that leaves the parameters
    // to the model must return with them intact.
    ITERPARM.fill(7.0f);
    return run([&] { sip1_read_prepare(SIP, shared, ITERPARM, SIPUNIT, LISTUNIT); });
  }
  SipState SIP;
  SolverShared shared;
  // Owns the storage behind ITERPARM; read() replaces it on each call, so values of an earlier
  // case cannot carry over.
  WorkArray parameters{0};
  RealView ITERPARM;
};

// The control lines: heading, iteration limit, accelerator, criterion, print-out interval.
std::vector<std::string> controls(const std::string& limit, const std::string& accparm, const std::string& closecrit,
                                  const std::string& interval) {
  // Nine lines, with the print-out interval at index 8; a message that follows the controls is
  // therefore at index 9. The arguments are the number fields as printed, padding included, so
  // callers spell out the width and trailing blanks of each field.
  return {"0",
          "",
          "",
          blanks(57) + "SOLUTION BY THE STRONGLY IMPLICIT PROCEDURE",
          blanks(57) + repeat('-', 43),
          "0" + blanks(47) + "MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =" + limit,
          " " + blanks(63) + "ACCELERATION PARAMETER =" + accparm,
          " " + blanks(52) + "HEAD CHANGE CRITERION FOR CLOSURE =" + closecrit,
          " " + blanks(52) + "SIP HEAD CHANGE PRINTOUT INTERVAL =" + interval};
}

// Joins two lists of expected lines, as in controls(...) + {...}. It must be declared ahead of the
// tests: the operands are standard library types, so argument-dependent lookup alone would not
// find an operator in this namespace.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Sip1ReadPrepare, PrintsTheControlsAndTheParametersFromTheSeed) {
  // The third number of the record chooses the source of the seed: 0 computes the parameters here
  // from the fourth number, 1 leaves them to the model. That is why the seed of -1.0 in the third
  // case does no harm: it is never raised to a power. The last two cases have ITERMAX 0, where a
  // NITPARM of 0, or of 1 with a model seed, is accepted.
  const struct {
    const char* record;
    std::int32_t ITERMAX, NITPARM;
    std::vector<std::string> lines;
    float ACCPARM;
    std::int32_t SIPPRINT;
    std::vector<float> parameters;
  } cases[] = {
      // ACCPARM 0.0 is used as 1.0, SIPPRINT 0 as 999. 1 - 0.1^(k/4) for the 32-bit real
      // nearest 0.1, narrowed: 0, .43765867, .68377221, .82217205, .89999998.
      {"       0.0     0.001         0       0.1         0", 50, 5,
       controls("       50", "     1.0000    ", "     .10000E-02", "      999") +
           std::vector<std::string>{
               "0", "    5 ITERATION PARAMETERS CALCULATED FROM SPECIFIED WSEED =  .10000000 :", "",
               blanks(10) + "   .0000000E+00   .4376587E+00   .6837722E+00   .8221720E+00   .9000000E+00"},
       1.0f, 999, {0.0f, 0.4376586675643921f, 0.6837722063064575f, 0.8221720457077026f, 0.8999999761581421f}},
      // Seed 2^-6 over 6 steps: the parameters 1 - 2^-k, six to a line.
      {"       0.7     0.001         0  0.015625         7", 9, 7,
       controls("        9", "     .70000    ", "     .10000E-02", "        7") +
           std::vector<std::string>{
               "0", "    7 ITERATION PARAMETERS CALCULATED FROM SPECIFIED WSEED =  .01562500 :", "",
               blanks(10) + "   .0000000E+00   .5000000E+00   .7500000E+00   .8750000E+00   .9375000E+00   .9687500E+00",
               blanks(10) + "   .9843750E+00"},
       0.7f, 7, {0.0f, 0.5f, 0.75f, 0.875f, 0.9375f, 0.96875f, 0.984375f}},
      // A tiny ACCPARM is used as read; SIPPRINT -3 becomes 999; parameters wait for the model.
      {"     1E-10       0.5         1      -1.0        -3", 50, 5,
       controls("       50", "     .10000E-09", "     .50000E+00", "      999") +
           std::vector<std::string>{"0" + blanks(52) + "CALCULATE ITERATION PARAMETERS FROM MODEL CALCULATED WSEED"},
       1e-10f, 999, {7.0f, 7.0f, 7.0f, 7.0f, 7.0f}},
      // Without iterations to run, no parameter and a single one from the model are harmless.
      {"       1.0       0.5         0       0.5         1", 0, 0,
       controls("        0", "     1.0000    ", "     .50000E+00", "        1") +
           std::vector<std::string>{"0", "    0 ITERATION PARAMETERS CALCULATED FROM SPECIFIED WSEED =  .50000000 :",
                                    "", ""},
       1.0f, 1, {}},
      {"       1.0       0.5         1       0.5         1", 0, 1,
       controls("        0", "     1.0000    ", "     .50000E+00", "        1") +
           std::vector<std::string>{"0" + blanks(52) + "CALCULATE ITERATION PARAMETERS FROM MODEL CALCULATED WSEED"},
       1.0f, 1, {7.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    // A result of -1 means that the phase returned normally instead of ending the run.
    EXPECT_EQ(read(c.record, c.ITERMAX, c.NITPARM), -1);
    EXPECT_EQ(lines("listing.txt"), c.lines);
    EXPECT_EQ(shared.ACCPARM, c.ACCPARM);
    EXPECT_EQ(SIP.SIPPRINT, c.SIPPRINT);
    // The sizes must agree before the loop runs, because ITERPARM sets the loop's bound while
    // c.parameters is indexed with it. ITERPARM counts from 1 and the vector from 0.
    ASSERT_EQ(ITERPARM.size(), static_cast<std::int64_t>(c.parameters.size()));
    for (std::int32_t i = 1; i <= ITERPARM.size(); ++i)
      EXPECT_EQ(ITERPARM(i), c.parameters[static_cast<std::size_t>(i - 1)]) << i;
  }
}

TEST_F(Sip1ReadPrepare, ParametersThatCannotServeEndTheRunAfterTheControls) {
  // The refusals depend on ITERMAX in part. A NITPARM below 1, or of 1 with a model seed, is
  // refused here with 10 iterations to run. A single parameter from a given seed is refused even
  // with ITERMAX 0, because the reading phase computes it at once and its exponent would be (1 -
  // 1) / (1 - 1). A given seed of 0 or less is refused for the same reason, whatever ITERMAX is.
  const struct {
    const char* record;
    std::int32_t ITERMAX, NITPARM;
    const char* message;
  } cases[] = {
      {"       1.0       0.5         0       0.5         1", 10, 0,
       "SIP1: NITPARM = 0 LEAVES NO ITERATION PARAMETER TO USE"},
      {"       1.0       0.5         1       0.5         1", 10, -2,
       "SIP1: NITPARM = -2 LEAVES NO ITERATION PARAMETER TO USE"},
      {"       1.0       0.5         0       0.5         1", 0, 1,
       "SIP1: NITPARM = 1: ITERATION PARAMETERS FROM WSEED NEED NITPARM OF AT LEAST 2 (THE EXPONENT WOULD BE 0/0)"},
      {"       1.0       0.5         1       0.5         1", 10, 1,
       "SIP1: NITPARM = 1: ITERATION PARAMETERS FROM THE AVERAGE SEED NEED NITPARM OF AT LEAST 2 (THE EXPONENT "
       "WOULD BE 0/0)"},
      {"       1.0       0.5         0       0.0         1", 10, 5,
       "SIP1: WSEED = 0 CANNOT BE RAISED TO A POWER: A SEED MUST BE GREATER THAN 0"},
      {"       1.0       0.5         0      -0.5         1", 0, 2,
       "SIP1: WSEED = -0.5 CANNOT BE RAISED TO A POWER: A SEED MUST BE GREATER THAN 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(read(c.record, c.ITERMAX, c.NITPARM), 1);
    const std::vector<std::string> listing = lines("listing.txt");
    // Nine control lines and one message. The assertion stops the test before the fixed indexes
    // below could run past a shorter listing.
    ASSERT_EQ(listing.size(), 10u);
    EXPECT_EQ(listing[8], " " + blanks(52) + "SIP HEAD CHANGE PRINTOUT INTERVAL =        1");
    EXPECT_EQ(listing[9], std::string(" ") + c.message);
    // The error text carries the same message without the leading carriage-control blank of the
    // listing, and ends it with a carriage return and line feed.
    EXPECT_NE(err_text().find(std::string(c.message) + "\r\n"), std::string::npos);
  }
}

TEST(Sip1Parameters, SeedSpreadsGeometricallyFromOneToTheSeed) {
  // Parameter k of n is 1 - seed^((k - 1) / (n - 1)), so the first is 0 and the last is 1 - seed.
  // For seed 0.0625 and n = 5 the exponents are 0, 1/4, 1/2, 3/4 and 1, the powers 1, 1/2, 1/4,
  // 1/8 and 1/16, and the parameters 0, .5, .75, .875 and .9375. A seed of 1 makes every power 1
  // and every parameter 0.
  const struct {
    float seed;
    std::vector<float> parameters;
  } cases[] = {
      // NITPARM 2 gives 0 and 1 - s: 1 - 0.100000001490116 narrows to the 32-bit real of 0.9.
      {0.1f, {0.0f, 0.9f}},
      {0.25f, {0.0f, 0.5f, 0.75f}},
      {0.0625f, {0.0f, 0.5f, 0.75f, 0.875f, 0.9375f}},
      {1.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    WorkArray X(8);
    RealView ITERPARM = X.reals(1, static_cast<std::int64_t>(c.parameters.size()));
    sip1_parameters_from_seed(c.seed, static_cast<std::int32_t>(c.parameters.size()), ITERPARM);
    for (std::size_t i = 0; i < c.parameters.size(); ++i) EXPECT_EQ(ITERPARM(static_cast<std::int64_t>(i) + 1), c.parameters[i]) << i;
  }
}

class Sip1Seeds : public RunFixture {
 protected:
  void SetUp() override { start({"listing.txt"}); }
};

// PISQ is the 32-bit real 9.869604 (411DE9E6); the seeds below are worked from it.
TEST_F(Sip1Seeds, AverageSeedFromTheConductancesOfTheVariableHeadCells) {
  // Each model has NITPARM 2, which makes the second parameter exactly 1 minus the average seed.
  // The listing shows the seed rounded to seven significant digits, so the parameter is the closer
  // check of the arithmetic. Where a single cell is variable-head, average and minimum coincide.
  const struct {
    const char* what;
    Dims dims;
    void (*setup)(SipModel&);
    const char* average;
    const char* minimum;
    float parameter;  // ITERPARM(2) = 1 - average seed
  } cases[] = {
      {"no conductance on any face: seed 1.0", {1, 1, 1}, [](SipModel&) {}, " 1.00000000", " 1.00000000", 0.0f},
      {"no conductance anywhere in a layer", {2, 2, 1}, [](SipModel&) {}, " 1.00000000", " 1.00000000", 0.0f},
      // Cell (1, 1) alone: faces 2 right and 4 front, none left, back, up or down. The zero face
      // of each pair takes the other, so PX = PIX / (4 / 2 + 1) with PIX = PISQ / 18 = .54831135,
      // PY = PIY / (2 / 4 + 1) with PIY = PISQ / 8, and PZ = 1 in a single layer: the seed is
      // PX = .18277045.
      {"one zero face in each direction",
       {3, 2, 1},
       [](SipModel& m) {
         // Constant-head cells are left out of the average, so the one cell set to 1 decides the
         // result alone.
         m.g.IBOUND.fill(-1);
         m.g.IBOUND(1, 1, 1) = 1;
         m.g.CONDROW(1, 1, 1) = 2.0f;
         m.g.CONDCOL(1, 1, 1) = 4.0f;
       },
       "  .18277040", "  .18277040", 0.8172295689582825f},
      // The middle of a stack of three layers under and over constant heads: PZ = PIZ =
      // PISQ / (3 * 3 * 2) = .54831135, PX = PY = 1.
      {"a stack of layers",
       {1, 1, 3},
       [](SipModel& m) {
         m.g.IBOUND(1, 1, 1) = -1;
         m.g.IBOUND(1, 1, 3) = -1;
         m.g.CONDVERT(1, 1, 1) = 1.0f;
         m.g.CONDVERT(1, 1, 2) = 1.0f;
       },
       "  .54831140", "  .54831140", 0.45168864727020264f},
      // 2 x 2 cells, faces 1 except 3 between (2, 1) and (2, 2): cells of column 1 have the seed
      // PISQ / 16, those of column 2 PISQ / 32; average 3 PISQ / 64 = .46263769, minimum .30842513.
      {"average and minimum over four cells",
       {2, 2, 1},
       [](SipModel& m) {
         m.uniform_conductance(1.0f);
         // In column 2 the ratio of the face conductances is 3 to 1, so PX = (PISQ / 8) / (3 / 1 +
         // 1) = PISQ / 32, while PY = (PISQ / 8) / (1 / 3 + 1) = 3 PISQ / 32; the smaller one is
         // the cell's seed. In column 1 both ratios are 1 and both values are PISQ / 16.
         m.g.CONDCOL(2, 1, 1) = 3.0f;
       },
       "  .46263770", "  .30842510", 0.5373623371124268f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts its own run, so the listing read below holds the lines of this case alone.
    start({"listing.txt"});
    SipModel m(c.dims, 10, {7.0f, 7.0f});
    c.setup(m);
    sip1_calc_parameters(m.g, m.SIP, m.a.ITERPARM, m.dims, LISTUNIT);
    const std::vector<std::string> listing = lines("listing.txt");
    ASSERT_GE(listing.size(), 2u);
    EXPECT_EQ(listing[0], std::string("0AVERAGE SEED =") + c.average);
    EXPECT_EQ(listing[1], std::string(" MINIMUM SEED =") + c.minimum);
    // The first parameter is 0 for any seed, since its exponent is 0. The model set it to 7, so a
    // 0 here was written by the call.
    EXPECT_EQ(m.a.ITERPARM(1), 0.0f);
    EXPECT_EQ(m.a.ITERPARM(2), c.parameter);
  }
}

TEST_F(Sip1Seeds, FirstIterationComputesTheParametersOnceAndPrintsThem) {
  SipModel m({2, 2, 1}, 10, {7.0f, 7.0f});
  m.uniform_conductance(1.0f);
  m.g.CONDCOL(2, 1, 1) = 3.0f;
  m.g.DIAGCOEF.fill(-1.0f);
  // With heads of 0, an RHS of 1 leaves a nonzero residual, and CLOSECRIT is 0. The step therefore
  // does not converge in these two iterations, and no summary line joins the parameter lines in
  // the listing.
  m.g.RHS.fill(1.0f);
  m.SIP.CALCPARM = 1;
  m.solve(1);
  // The first iteration clears CALCPARM once the parameters are computed. The second then finds
  // nothing to do, which is why the expected listing holds the seed lines only once.
  EXPECT_EQ(m.SIP.CALCPARM, 0);
  m.solve(2);
  EXPECT_EQ(lines("listing.txt"),
            (std::vector<std::string>{"0AVERAGE SEED =  .46263770", " MINIMUM SEED =  .30842510", "0",
                                      "    2 ITERATION PARAMETERS CALCULATED FROM AVERAGE SEED:", "",
                                      blanks(10) + "   .0000000E+00   .5373623E+00"}));
}

// Only the centre of a 3 x 3 layer is variable-head; its faces to the left and right carry
// `across_columns`, those to the back and front `across_rows`.
void centre_among_constant_heads(SipModel& m, float across_columns, float across_rows) {
  m.g.IBOUND.fill(-1);
  m.g.IBOUND(2, 2, 1) = 1;
  // A face is stored under the lower-numbered of its two cells. The centre's left face is
  // therefore element (1, 2, 1) of CONDROW, its right face (2, 2, 1), and its back face element
  // (2, 1, 1) of CONDCOL. Indexes run column, row, layer.
  m.g.CONDROW(1, 2, 1) = across_columns;
  m.g.CONDROW(2, 2, 1) = across_columns;
  m.g.CONDCOL(2, 1, 1) = across_rows;
  m.g.CONDCOL(2, 2, 1) = across_rows;
}

TEST_F(Sip1Seeds, SeedsThatCannotBeAveragedOrRaisedEndTheRunBeforeAnyLine) {
  // In the negative case PY = PIY / (-1 / 2 + 1) = 2 PIY = 1.0966 and PZ is 1, so PX = -.54831135
  // is the smallest and becomes the seed of the only cell, and so the average. In the zero-divisor
  // case the run ends at the cell itself, and the message gives its layer, row and column.
  const struct {
    const char* what;
    void (*setup)(SipModel&);
    const char* message;
  } cases[] = {
      {"no variable-head cell", [](SipModel& m) { m.g.IBOUND.fill(0); },
       "SIP1: NO VARIABLE-HEAD CELL TO AVERAGE THE SEED OVER"},
      // Centre faces -1 left and right, 2 back and front: PX = PIX / (2 / -1 + 1) = -PIX.
      {"negative average seed", [](SipModel& m) { centre_among_constant_heads(m, -1.0f, 2.0f); },
       "SIP1: THE AVERAGE SEED = -0.54831135 CANNOT BE RAISED TO A POWER: A SEED MUST BE GREATER THAN 0"},
      // Faces -1 left and right, 1 back and front: PX divides by 1 / -1 + 1 = 0.
      {"zero divisor of a cell's seed", [](SipModel& m) { centre_among_constant_heads(m, -1.0f, 1.0f); },
       "SIP1: ZERO DIVISOR OF THE SEED AT LAYER 1, ROW 2, COLUMN 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start({"listing.txt"});
    SipModel m({3, 3, 1}, 10, {7.0f, 7.0f});
    c.setup(m);
    EXPECT_EQ(run([&] { sip1_calc_parameters(m.g, m.SIP, m.a.ITERPARM, m.dims, LISTUNIT); }), 1);
    // The message is the whole listing: the average and minimum seed lines must not appear ahead
    // of a refusal.
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{std::string(" ") + c.message});
    // Still the 7 the model was built with, so the refusal comes before this parameter is
    // overwritten.
    EXPECT_EQ(m.a.ITERPARM(2), 7.0f);
  }
}

class Sip1Report : public RunFixture {
 protected:
  void SetUp() override { start({"listing.txt"}); }
};

// Each of the five headings is 26 characters wide, the same as one printed entry (a 13-character
// change and a 13-character location), so the columns line up below them.
const std::vector<std::string> table_heading = {
    "0MAXIMUM HEAD CHANGE FOR EACH ITERATION:",
    "0" + std::string(" HEAD CHANGE LAYER,ROW,COL") + " HEAD CHANGE LAYER,ROW,COL" + " HEAD CHANGE LAYER,ROW,COL" +
        " HEAD CHANGE LAYER,ROW,COL" + " HEAD CHANGE LAYER,ROW,COL",
    " " + repeat('-', 132)};

// The centre cell changes by 32 in every iteration it runs; a criterion of 100 converges and one
// of 1 does not.
TEST_F(Sip1Report, SummaryLineAtTheEndOfAStepAndTheTableWhenItIsDue) {
  const std::string entry = "   32.00     (  2,  2,  2)";
  // What the table shows for an iteration whose change was never recorded. The last case runs
  // iteration 3 directly, so entries 1 and 2 still hold the zeros of the fresh work array.
  const std::string unset = "   .0000     (  0,  0,  0)";
  // The summary line appears when the step converges or ITERNO reaches ITERMAX, and step 1 puts a
  // "0" line ahead of it. The table follows for the last step of the period, for a step that is a
  // multiple of SIPPRINT (4 with 2), and for a step that fails to converge by its last iteration,
  // even where neither of the other two holds: step 2 of 3 with an interval of 999.
  const struct {
    const char* what;
    float CLOSECRIT;
    std::int32_t ITERNO, ITERMAX, STEPNO, NSTEPS, SIPPRINT;
    std::vector<std::string> lines;
  } cases[] = {
      {"first step of a period", 100.0f, 1, 10, 1, 3, 999,
       {"0", "     1 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  4"}},
      {"a later step", 100.0f, 1, 10, 2, 3, 999, {"     1 ITERATIONS FOR TIME STEP   2 IN STRESS PERIOD  4"}},
      {"the last step of the period", 100.0f, 1, 10, 3, 3, 999,
       std::vector<std::string>{"     1 ITERATIONS FOR TIME STEP   3 IN STRESS PERIOD  4"} + table_heading +
           std::vector<std::string>{" " + entry, "0"}},
      {"a step at the print-out interval", 100.0f, 1, 10, 4, 9, 2,
       std::vector<std::string>{"     1 ITERATIONS FOR TIME STEP   4 IN STRESS PERIOD  4"} + table_heading +
           std::vector<std::string>{" " + entry, "0"}},
      {"not converged before the last iteration", 1.0f, 3, 10, 1, 3, 999, {}},
      {"not converged at the last iteration", 1.0f, 3, 3, 2, 3, 999,
       std::vector<std::string>{"     3 ITERATIONS FOR TIME STEP   2 IN STRESS PERIOD  4"} + table_heading +
           std::vector<std::string>{" " + unset + unset + entry, "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case that expects an empty listing comes after one that wrote six lines, which would
    // otherwise still be there to be read.
    std::filesystem::remove(path("listing.txt"));  // a run that writes nothing leaves no file
    start({"listing.txt"});
    SipModel m = centre_cell_model(0.5f, 1.0f);
    // The change lists were allotted for the model's 10 iterations. A case may lower ITERMAX, as
    // the last one does to 3, but a value above 10 would outgrow them.
    m.shared.ITERMAX = c.ITERMAX;
    m.shared.CLOSECRIT = c.CLOSECRIT;
    m.SIP.SIPPRINT = c.SIPPRINT;
    // The arguments are iteration, step, steps in the period and period; the fixed 4 is the stress
    // period named in the summary lines.
    m.solve(c.ITERNO, c.STEPNO, c.NSTEPS, 4);
    EXPECT_EQ(lines("listing.txt"), c.lines);
  }
}

TEST_F(Sip1Report, ChangeTableHoldsFiveIterationsToALine) {
  SipModel m({1, 1, 1}, 11, {0.0f});
  // The values cover both signs and both number forms: .001 and -12346 print with an exponent, the
  // latter rounded to four digits as -.1235E+05, and the others print as plain decimals.
  const float changes[] = {0.25f, -0.5f, 0.75f, -1.0f, 1.25f, -1.5f, 1.75f, -2.0f, 2.25f, 0.001f, -12346.0f};
  for (std::int32_t n = 1; n <= 11; ++n) {
    m.changes.MAXCHANGE(n) = changes[n - 1];
    // The three location entries are layer, row and column. The row rises with n while the column
    // falls as 12 - n, so a swap of the two or a shift by one iteration changes the printed text.
    // The locations lie outside the one-cell grid, which does not matter because the table only
    // prints them.
    m.changes.MAXCHGLOC(1, n) = 1;
    m.changes.MAXCHGLOC(2, n) = n;
    m.changes.MAXCHGLOC(3, n) = 12 - n;
  }
  sip1_print_changes(m.changes, 11, LISTUNIT);
  // Eleven iterations fill two lines of five and leave one entry on a third. The closing "0" line
  // follows the last entries, whether or not their line is full.
  const std::vector<std::string> entries = {
      " " + std::string("   .2500     (  1,  1, 11)") + "  -.5000     (  1,  2, 10)" + "   .7500     (  1,  3,  9)" +
          "  -1.000     (  1,  4,  8)" + "   1.250     (  1,  5,  7)",
      " " + std::string("  -1.500     (  1,  6,  6)") + "   1.750     (  1,  7,  5)" + "  -2.000     (  1,  8,  4)" +
          "   2.250     (  1,  9,  3)" + "   .1000E-02 (  1, 10,  2)",
      " " + std::string("  -.1235E+05 (  1, 11,  1)"),
      "0",
  };
  EXPECT_EQ(lines("listing.txt"), table_heading + entries);
}

}  // namespace
}  // namespace kestrun
