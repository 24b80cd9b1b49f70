// SOR1's allotment and reading phase, alone and after SIP1's.
#include <string>
#include <vector>

#include "solvers/sip1.h"
#include "solvers/sor1.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

constexpr std::int32_t LISTUNIT = 4;
constexpr std::int32_t SIPUNIT = 19;
// The banner below ends in this unit number as text, so the two have to change together.
constexpr std::int32_t SORUNIT = 21;

const std::string banner =
    "0SOR1 -- SLICE-SUCCESSIVE OVERRELAXATION PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 21";

class Sor1Allocate : public RunFixture {};

// Each row gives sizes and expected positions that follow from one another. A slice holds columns
// times layers equations, and in these rows the band width is layers plus 1. The arrays follow one
// another: for 2 columns and 4 layers 101 + 8 x 5 = 141, then 149 and 157, then 157 + 50 = 207 and
// 207 + 3 x 50 = 357.
TEST_F(Sor1Allocate, ReadsTheLimitSizesTheSliceAndAllotsItsArrays) {
  const struct {
    const char* record;
    Dims dims;
    // 356 and 355 stand on either side of the exact fit: the last element used is 356, so only 355
    // brings the message. Positions and XNEXT come out the same in both rows, so the message does
    // not cut the allotment short.
    std::int32_t XSIZE;
    std::vector<std::string> lines;
    std::int32_t NSLICEEQ, NBANDW, LSLICEVEC, LSLICEEQN, LMAXCHANGE, LMAXCHGLOC, XNEXT;
  } cases[] = {
      // 2 columns, 3 rows, 4 layers from element 101: a slice of 8 equations with 5 values
      // each (40), SLICEVEC 8, SLICEEQN 8, 50 changes and 150 locations.
      {"        50", {2, 3, 4}, 50000,
       {banner, "    50 ITERATIONS ALLOWED FOR SOR CLOSURE", "    256 ELEMENTS IN X ARRAY ARE USED BY SOR",
        "    356 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       8, 5, 141, 149, 157, 207, 357},
      {"        50", {2, 3, 4}, 356,
       {banner, "    50 ITERATIONS ALLOWED FOR SOR CLOSURE", "    256 ELEMENTS IN X ARRAY ARE USED BY SOR",
        "    356 ELEMENTS OF X ARRAY USED OUT OF    356"},
       8, 5, 141, 149, 157, 207, 357},
      {"        50", {2, 3, 4}, 355,
       {banner, "    50 ITERATIONS ALLOWED FOR SOR CLOSURE", "    256 ELEMENTS IN X ARRAY ARE USED BY SOR",
        "    356 ELEMENTS OF X ARRAY USED OUT OF    355", "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},
       8, 5, 141, 149, 157, 207, 357},
      // One layer of 7 columns: band width 2, 14 + 7 + 7 elements and the lists of 3 iterations.
      {"         3", {7, 1, 1}, 50000,
       {banner, "     3 ITERATIONS ALLOWED FOR SOR CLOSURE", "     40 ELEMENTS IN X ARRAY ARE USED BY SOR",
        "    140 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       7, 2, 115, 122, 129, 132, 141},
      // A negative limit takes no element for the lists.
      {"        -3", {2, 3, 4}, 50000,
       {banner, "    -3 ITERATIONS ALLOWED FOR SOR CLOSURE", "     56 ELEMENTS IN X ARRAY ARE USED BY SOR",
        "    156 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       8, 5, 141, 149, 157, 157, 157},
      // Too wide for its field.
      {"    123456", {1, 1, 1}, 50000,
       {banner, " ***** ITERATIONS ALLOWED FOR SOR CLOSURE", " 493828 ELEMENTS IN X ARRAY ARE USED BY SOR",
        " 493928 ELEMENTS OF X ARRAY USED OUT OF  50000", "    ***X ARRAY MUST BE DIMENSIONED LARGER***"},
       1, 2, 103, 104, 105, 123561, 493929},
  };
  for (const auto& c : cases) {
    // The first three rows have the same record, so the trace needs XSIZE to tell them apart.
    SCOPED_TRACE(::testing::Message() << c.record << " XSIZE " << c.XSIZE);
    write_file("sor.txt", std::string(c.record) + "\n");
    // Files are matched to units in the order the units are first used. This phase writes its
    // banner before it reads its record, so the listing comes first.
    start({"listing.txt", "sor.txt"});
    // Starting above 1 separates the two counts in the listing: SOR1's own is 357 - 101 = 256,
    // while the total in use is 357 - 1 = 356.
    std::int32_t XNEXT = 101;
    SorState SOR;
    SolverShared shared;
    sor1_allocate(XNEXT, c.XSIZE, SOR, shared, c.dims, SORUNIT, LISTUNIT);
    EXPECT_EQ(lines("listing.txt"), c.lines);
    EXPECT_EQ(SOR.NSLICEEQ, c.NSLICEEQ);
    EXPECT_EQ(SOR.NBANDW, c.NBANDW);
    // BANDMAT is allotted first, so its position is the XNEXT passed in, whatever the sizes.
    EXPECT_EQ(SOR.LBANDMAT, 101);
    EXPECT_EQ(SOR.LSLICEVEC, c.LSLICEVEC);
    EXPECT_EQ(SOR.LSLICEEQN, c.LSLICEEQN);
    // The change lists are located through the shared state, not through SOR, which is what lets a
    // second solver redirect them.
    EXPECT_EQ(shared.LMAXCHANGE, c.LMAXCHANGE);
    EXPECT_EQ(shared.LMAXCHGLOC, c.LMAXCHGLOC);
    EXPECT_EQ(XNEXT, c.XNEXT);
  }
}

TEST_F(Sor1Allocate, AfterSip1ItsLimitAndChangeListsAreInForce) {
  write_file("sip.txt", "        40         5\n");
  write_file("sor.txt", "         7\n");
  start({"listing.txt", "sip.txt", "sor.txt"});
  std::int32_t XNEXT = 1;
  SipState SIP;
  SorState SOR;
  SolverShared shared;
  const Dims dims{2, 1, 1};
  // SIP1 has to go first: the test depends on its values being in the shared state when SOR1
  // arrives, and on XNEXT carrying over to SOR1.
  sip1_allocate(XNEXT, 50000, SIP, shared, dims, SIPUNIT, LISTUNIT);
  // SIP1: 4 grids of 2 cells, 40 + 120 list elements, 5 parameters: 1 to 173.
  EXPECT_EQ(shared.LMAXCHANGE, 9);
  sor1_allocate(XNEXT, 50000, SOR, shared, dims, SORUNIT, LISTUNIT);
  // SOR1 from 174: BANDMAT 4, SLICEVEC 2, SLICEEQN 2, then its own lists of 7 and 21.
  EXPECT_EQ(shared.ITERMAX, 7);
  // 174 + 4 + 2 + 2 = 182, then 182 + 7 = 189 and 189 + 21 = 210. SIP1's own lists, from element
  // 9, keep their space in the total but the shared state no longer points at them.
  EXPECT_EQ(shared.LMAXCHANGE, 182);
  EXPECT_EQ(shared.LMAXCHGLOC, 189);
  EXPECT_EQ(XNEXT, 210);
  const std::vector<std::string> listing = lines("listing.txt");
  // SOR1 writes four lines here, the last four; the five before them are SIP1's.
  ASSERT_EQ(listing.size(), 9u);
  EXPECT_EQ(listing[1], " MAXIMUM OF  40 ITERATIONS ALLOWED FOR CLOSURE");
  EXPECT_EQ(listing[3], "    173 ELEMENTS IN X ARRAY ARE USED BY SIP");
  EXPECT_EQ(listing[6], "     7 ITERATIONS ALLOWED FOR SOR CLOSURE");
  EXPECT_EQ(listing[7], "     36 ELEMENTS IN X ARRAY ARE USED BY SOR");
  // 173 elements of SIP1 and 36 of SOR1 make 209, one less than XNEXT.
  EXPECT_EQ(listing[8], "    209 ELEMENTS OF X ARRAY USED OUT OF  50000");
}

// The heading and control lines of SOR1's reading phase.
std::vector<std::string> controls(const std::string& limit, const std::string& accparm, const std::string& closecrit,
                                  const std::string& interval) {
  // Callers pass each value already padded to its printed width, 9 columns for the integers and 15
  // for the reals, because whole lines are compared, trailing blanks included.
  return {"0",
          "",
          "",
          blanks(57) + "SOLUTION BY SLICE-SUCCESSIVE OVERRELAXATION",
          blanks(57) + repeat('-', 43),
          "0" + blanks(47) + "MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =" + limit,
          " " + blanks(63) + "ACCELERATION PARAMETER =" + accparm,
          " " + blanks(52) + "HEAD CHANGE CRITERION FOR CLOSURE =" + closecrit,
          " " + blanks(52) + "SOR HEAD CHANGE PRINTOUT INTERVAL =" + interval};
}

class Sor1ReadPrepare : public RunFixture {};

TEST_F(Sor1ReadPrepare, ReadsTheControlsAppliesTheDefaultsAndPrintsThem) {
  const struct {
    const char* record;
    // The limit is not part of this phase's record. The test puts it in the shared state, and the
    // phase only prints it, even when it is 0 or negative.
    std::int32_t ITERMAX;
    std::vector<std::string> lines;
    // These are the values after defaults, and the listing shows the same ones: an accelerator of
    // 0.0 is stored and printed as 1. The criterion has no default, so a 0.0 read stays 0.
    float ACCPARM, CLOSECRIT;
    std::int32_t SORPRINT;
  } cases[] = {
      {"       0.0     0.001         0", 50, controls("       50", "     1.0000    ", "     .10000E-02", "      999"),
       1.0f, 0.001f, 999},
      {"       1.5    1.0E-5         4", 9, controls("        9", "     1.5000    ", "     .10000E-04", "        4"),
       1.5f, 1.0e-5f, 4},
      // Any ACCPARM but exactly 0 is used as read; SORPRINT below 1 becomes 999, 1 stays.
      {"     1E-10       0.5        -7", 0, controls("        0", "     .10000E-09", "     .50000E+00", "      999"),
       1e-10f, 0.5f, 999},
      {"      -0.5       0.0         1", -2, controls("       -2", "    -.50000    ", "     .00000E+00", "        1"),
       -0.5f, 0.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    write_file("sor.txt", std::string(c.record) + "\n");
    start({"sor.txt", "listing.txt"});
    SorState SOR;
    SolverShared shared;
    // Stands in for the allotment phase, which sets the limit in a whole run.
    shared.ITERMAX = c.ITERMAX;
    sor1_read_prepare(SOR, shared, SORUNIT, LISTUNIT);
    EXPECT_EQ(lines("listing.txt"), c.lines);
    // Exact comparison works because both sides are 32-bit values of the same decimal number.
    EXPECT_EQ(shared.ACCPARM, c.ACCPARM);
    EXPECT_EQ(shared.CLOSECRIT, c.CLOSECRIT);
    EXPECT_EQ(SOR.SORPRINT, c.SORPRINT);
  }
}

TEST_F(Sor1ReadPrepare, AfterSip1ItsAcceleratorAndCriterionReplaceSip1s) {
  write_file("sip.txt", "       0.0      0.01         0       0.5         3\n");
  write_file("sor.txt", "       1.2    0.0001         0\n");
  // Each phase reads its record before it writes a line.
  start({"sip.txt", "listing.txt", "sor.txt"});
  SipState SIP;
  SorState SOR;
  SolverShared shared;
  // The limit and the number of parameters normally come from SIP1's allotment, which this test
  // does not run.
  shared.ITERMAX = 30;
  SIP.NITPARM = 2;
  // Two elements match NITPARM, giving SIP1 room for its iteration parameters.
  WorkArray parameters(2);
  sip1_read_prepare(SIP, shared, parameters.reals(1, 2), SIPUNIT, LISTUNIT);
  // SIP1's record has 0.0, which becomes 1. Checking it here shows that the 1.2 found later
  // replaced a value already in place.
  EXPECT_EQ(shared.ACCPARM, 1.0f);
  sor1_read_prepare(SOR, shared, SORUNIT, LISTUNIT);
  EXPECT_EQ(shared.ACCPARM, 1.2f);
  EXPECT_EQ(shared.CLOSECRIT, 0.0001f);
  // The printout intervals are kept in each solver's own state, so SIP1's 3 survives SOR1's
  // reading, while SOR1's 0 becomes 999.
  EXPECT_EQ(SIP.SIPPRINT, 3);
  EXPECT_EQ(SOR.SORPRINT, 999);
}

}  // namespace
}  // namespace kestrun
