// The model's definition (title, dimensions, time unit, unit table) and the allotment of the
// shared grid arrays.
#include <cstdio>
#include <cstdlib>

#include "basepkg/allot.h"
#include "basepkg/bas1.h"
#include "io/io.h"

namespace kestrun {

namespace {

// Elements are numbered from 1 to 24. Any other number is an error of the calling code, not of the
// input, so the process aborts before the array is indexed outside its bounds.
void check_element(std::int32_t e) {
  if (e < 1 || e > 24) {
    std::fprintf(stderr, "internal error: element %d of the unit table\n", static_cast<int>(e));
    std::abort();
  }
}

}  // namespace

std::int32_t& UnitTable::operator()(std::int32_t e) {
  check_element(e);
  // Element 1 lies at index 0 of the array, element 24 at index 23.
  return values_[static_cast<std::size_t>(e - 1)];
}

std::int32_t UnitTable::operator()(std::int32_t e) const {
  check_element(e);
  return values_[static_cast<std::size_t>(e - 1)];
}

// Reads the title, the dimensions record and the unit table in that order, which has to match the
// order of the records on BASUNIT. It runs before bas1_allocate, which reads the next record of
// the same unit and needs the dimensions and XNEXT set here.
void bas1_define(std::int32_t& XNEXT, Title& TITLE, std::int32_t& NPERIODS, std::int32_t& TIMEUNIT,
                 float& SIMTIME, Dims& dims, std::int32_t& NCELLS, const std::int32_t& BASUNIT,
                 const std::int32_t& LISTUNIT, UnitTable& IUNIT) {
  io_write_formatted(LISTUNIT, FMT("('1',20X,'BRELLOX TOLVARIX')"));

  // 20 words from the first record, and by reversion 12 more from the second.
  io_read_formatted(BASUNIT, FMT("(20A4)"), {chars(TITLE.data(), 4, 32)});
  io_write_formatted(LISTUNIT, FMT("('0',32A4)"), {chars(TITLE.data(), 4, 32)});

  io_read_formatted(BASUNIT, FMT("(8I10)"),
                    {item(dims.NLAYERS), item(dims.NROWS), item(dims.NCOLS), item(NPERIODS), item(TIMEUNIT)});
  io_write_formatted(LISTUNIT, FMT("(1X,I4,' LAYERS',I10,' ROWS',I10,' COLUMNS')"),
                     {item(dims.NLAYERS), item(dims.NROWS), item(dims.NCOLS)});
  io_write_formatted(LISTUNIT, FMT("(1X,I3,' STRESS PERIOD(S) IN SIMULATION')"), {item(NPERIODS)});

  // An unknown code, such as 7, becomes 0 in the caller's variable too, so bas1_time_summary later
  // prints plain model times without converting them.
  if (TIMEUNIT < 0 || TIMEUNIT > 5) TIMEUNIT = 0;
  switch (TIMEUNIT) {
    case 0: io_write_formatted(LISTUNIT, FMT("(1X,'MODEL TIME UNITS ARE UNDEFINED')")); break;
    case 1: io_write_formatted(LISTUNIT, FMT("(1X,'MODEL TIME UNIT IS SECONDS')")); break;
    case 2: io_write_formatted(LISTUNIT, FMT("(1X,'MODEL TIME UNIT IS MINUTES')")); break;
    case 3: io_write_formatted(LISTUNIT, FMT("(1X,'MODEL TIME UNIT IS HOURS')")); break;
    case 4: io_write_formatted(LISTUNIT, FMT("(1X,'MODEL TIME UNIT IS DAYS')")); break;
    default: io_write_formatted(LISTUNIT, FMT("(1X,'MODEL TIME UNIT IS YEARS')")); break;
  }

  // The 24 numbers go straight into the table's storage, past check_element, so the count here has
  // to equal the table's size.
  io_read_formatted(BASUNIT, FMT("(24I3)"), {int32_run(IUNIT.data(), 24)});
  static constexpr std::array<std::int32_t, 24> element_numbers = {
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  io_write_formatted(LISTUNIT,
                     FMT("('0','I/O UNITS:',/,1X,'ELEMENT OF IUNIT:',24I3,/,1X,'        I/O UNIT:',24I3)"),
                     {int32_run(element_numbers.data(), 24), int32_run(IUNIT.data(), 24)});

  SIMTIME = 0.0f;
  // The first array starts at index 1; Allotment::report relies on this when it takes XNEXT - 1 as
  // the number of elements used.
  XNEXT = 1;
  // The 32-bit product; a grid beyond the 32-bit range is refused by the allotment.
  NCELLS = static_cast<std::int32_t>(static_cast<std::uint32_t>(dims.NCOLS) * static_cast<std::uint32_t>(dims.NROWS) *
                                     static_cast<std::uint32_t>(dims.NLAYERS));
}

// The order of the takes fixes the layout of X. With 10 columns, 5 rows, 2 layers and XNEXT 1, n
// is 100: LHEADCUR is 1, LHEADPREV 201, LIBOUND 301, LCONDVERT 601, LDIAGCOEF 651, LRHS 751, LDELR
// 851, LDELC 861 and LIOFLG 866. The next free index is then 874.
void bas1_allot_arrays(Allotment& allot, BasicArrays& starts, const Dims& dims, std::int32_t SEPBUFF,
                       std::int32_t SAVESTART) {
  const std::int64_t n = elements_of(dims.NCOLS, dims.NROWS, dims.NLAYERS);
  // HEADCUR holds doubles, and each one takes two elements of X.
  starts.LHEADCUR = allot.take(elements_of(2, n));
  starts.LHEADPREV = allot.take(n);
  starts.LIBOUND = allot.take(n);
  starts.LCONDROW = allot.take(n);
  starts.LCONDCOL = allot.take(n);
  // One layer fewer than the grid. A model of one layer takes 0 elements, and LCONDVERT then
  // equals LDIAGCOEF.
  starts.LCONDVERT = allot.take(elements_of(dims.NCOLS, dims.NROWS, dims.NLAYERS - 1));
  starts.LDIAGCOEF = allot.take(n);
  starts.LRHS = allot.take(n);
  starts.LDELR = allot.take(dims.NCOLS);
  starts.LDELC = allot.take(dims.NROWS);
  starts.LIOFLG = allot.take(elements_of(4, dims.NLAYERS));
  // When shared, BUFF gets the start of RHS and XNEXT does not move, so whatever is written to one
  // overwrites the other.
  starts.LBUFF = SEPBUFF != 0 ? allot.take(n) : starts.LRHS;
  // Taking 0 elements still returns the current XNEXT, so the start index is set even when no room
  // is used.
  starts.LHEADSTART = allot.take(SAVESTART != 0 ? n : 0);
}

void bas1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, BasicArrays& starts,
                   const std::int32_t& BASUNIT, std::int32_t& SAVESTART, const Dims& dims,
                   const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT,
                     FMT("('0','BAS1 -- BASIC MODEL PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)"),
                     {item(BASUNIT)});
  std::int32_t SEPBUFF = 0;
  // SAVESTART goes back to the caller, since bas1_views and the output routines depend on it
  // later; SEPBUFF is needed only for the allotment below.
  io_read_formatted(BASUNIT, FMT("(2I10)"), {item(SEPBUFF), item(SAVESTART)});
  if (SEPBUFF == 0) io_write_formatted(LISTUNIT, FMT("(1X,'ARRAYS RHS AND BUFF WILL SHARE MEMORY.')"));
  if (SAVESTART != 0)
    io_write_formatted(LISTUNIT, FMT("(1X,'START HEAD WILL BE SAVED')"));
  else
    io_write_formatted(LISTUNIT, FMT("(1X,'START HEAD WILL NOT BE SAVED',' -- DRAWDOWN CANNOT BE CALCULATED')"));

  // A grid without cells has no arrays that any package could address.
  if (dims.NLAYERS < 1 || dims.NROWS < 1 || dims.NCOLS < 1)
    io_abort(LISTUNIT, "NLAYERS, NROWS AND NCOLS MUST EACH BE AT LEAST 1");

  // The constructor remembers XNEXT for the usage line, so it has to run before the first take.
  // The check above comes first, which keeps NLAYERS - 1 and the other counts from being negative.
  Allotment allot(XNEXT, LISTUNIT);
  bas1_allot_arrays(allot, starts, dims, SEPBUFF, SAVESTART);
  allot.report(FMT("(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY BAS')"), XArrayWarning::DimensionedLarger, XSIZE);
}

}  // namespace kestrun

namespace kestrun {

// The start indices carry no lengths, so the counts here have to repeat those of
// bas1_allot_arrays, and SAVESTART has to be the value used there. A change of an array's size
// must be made in both functions.
GridArrays bas1_views(WorkArray& X, const BasicArrays& starts, const Dims& dims, std::int32_t SAVESTART) {
  const std::int64_t n = grid_cells(dims);
  const std::int64_t vertical = elements_of(dims.NCOLS, dims.NROWS, dims.NLAYERS - 1);
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS;
  GridArrays g;
  g.HEADCUR = Grid<double>(X.doubles(starts.LHEADCUR, n), NCOLS, NROWS);
  g.HEADPREV = Grid<float>(X.reals(starts.LHEADPREV, n), NCOLS, NROWS);
  g.IBOUND = Grid<std::int32_t>(X.ints(starts.LIBOUND, n), NCOLS, NROWS);
  g.CONDROW = Grid<float>(X.reals(starts.LCONDROW, n), NCOLS, NROWS);
  g.CONDCOL = Grid<float>(X.reals(starts.LCONDCOL, n), NCOLS, NROWS);
  g.CONDVERT = Grid<float>(X.reals(starts.LCONDVERT, vertical), NCOLS, NROWS);
  g.DIAGCOEF = Grid<float>(X.reals(starts.LDIAGCOEF, n), NCOLS, NROWS);
  g.RHS = Grid<float>(X.reals(starts.LRHS, n), NCOLS, NROWS);
  g.DELR = X.reals(starts.LDELR, NCOLS);
  g.DELC = X.reals(starts.LDELC, NROWS);
  g.IOFLG = OutputFlags(X.ints(starts.LIOFLG, elements_of(4, dims.NLAYERS)), dims.NLAYERS);
  // No flag is needed for the shared case: LBUFF then equals LRHS, and both views cover the same
  // elements.
  g.BUFF = Grid<float>(X.reals(starts.LBUFF, n), NCOLS, NROWS);
  // Without kept starting heads HEADSTART takes no room and holds no value.
  g.HEADSTART = Grid<float>(X.reals(starts.LHEADSTART, SAVESTART != 0 ? n : 0), NCOLS, NROWS);
  return g;
}

}  // namespace kestrun
