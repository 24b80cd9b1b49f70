// Output control: which heads, drawdowns, budget tables and cell-by-cell terms leave the run at
// the end of each time step, from the output-control file or from the defaults.
#include "basepkg/bas1.h"
#include "io/io.h"

namespace kestrun {

// Runs once, before the first time step. With an output-control file it reads only the print codes
// and save units and leaves IOFLG alone, which bas1_output_control fills from later records.
// Without a file it sets the flags for the whole run.
void bas1_output_control_setup(const std::int32_t& NLAYERS, const std::int32_t& SAVESTART, OutputFlags IOFLG,
                               const std::int32_t& OCUNIT, const std::int32_t& LISTUNIT, OutputCodes& codes) {
  if (OCUNIT > 0) {
    io_read_formatted(OCUNIT, FMT("(4I10)"),
                      {item(codes.HEADFMT), item(codes.DDNFMT), item(codes.HEADUNIT), item(codes.DDNUNIT)});
    io_write_formatted(LISTUNIT,
                       FMT("('0','HEAD PRINT FORMAT IS FORMAT NUMBER',I4,'    DRAWDOWN PRINT FORMAT IS FORMAT NUMBER',I4)"),
                       {item(codes.HEADFMT), item(codes.DDNFMT)});
    io_write_formatted(LISTUNIT,
                       FMT("('0','HEADS WILL BE SAVED ON UNIT',I3,'    DRAWDOWNS WILL BE SAVED ON UNIT',I3)"),
                       {item(codes.HEADUNIT), item(codes.DDNUNIT)});
    io_write_formatted(LISTUNIT, FMT("('0','OUTPUT CONTROL IS SPECIFIED EVERY TIME STEP')"));
    return;
  }

  io_write_formatted(LISTUNIT, FMT("('0','DEFAULT OUTPUT CONTROL -- THE FOLLOWING OUTPUT',"
                                   "' COMES AT THE END OF EACH STRESS PERIOD:')"));
  io_write_formatted(LISTUNIT, FMT("(1X,'TOTAL VOLUMETRIC BUDGET')"));
  io_write_formatted(LISTUNIT, FMT("(1X,10X,'HEAD')"));
  if (SAVESTART != 0) io_write_formatted(LISTUNIT, FMT("(1X,10X,'DRAWDOWN')"));
  // The save units are not set here, as the save flags below are 0 and no layer is written to
  // them.
  codes.HEADFMT = 0;
  codes.DDNFMT = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    IOFLG(K, 1) = 1;
    // Drawdown is requested only when the starting heads are kept, because bas1_drawdown_output
    // stops the run if it is asked for drawdowns without them.
    IOFLG(K, 2) = SAVESTART != 0 ? 1 : 0;
    IOFLG(K, 3) = 0;
    IOFLG(K, 4) = 0;
  }
}

// Has to be called exactly once per time step, before the step's output: with a file, each call
// consumes that step's records, and a missed or repeated call would shift all later ones.
void bas1_output_control(const std::int32_t& NSTEPS, const std::int32_t& STEPNO, const std::int32_t& CONVFLAG,
                         OutputFlags IOFLG, const std::int32_t& NLAYERS, std::int32_t& BUDOUTFLAG,
                         std::int32_t& ICBCFL, std::int32_t& HDOUTFLAG, const std::int32_t& OCUNIT,
                         const std::int32_t& LISTUNIT) {
  // Every output is forced at the end of a period and at a step that did not converge.
  const bool forced = CONVFLAG == 0 || STEPNO == NSTEPS;
  // With 10 steps in the period, steps 1 to 9 give 0 and step 10 gives 1, while a step that fails
  // to converge gives 1 wherever it falls. IOFLG keeps the values from set-up.
  if (OCUNIT <= 0) {
    HDOUTFLAG = forced ? 1 : 0;
    BUDOUTFLAG = forced ? 1 : 0;
    ICBCFL = 0;
    return;
  }

  std::int32_t LAYERCODE = 0;
  io_read_formatted(OCUNIT, FMT("(4I10)"), {item(LAYERCODE), item(HDOUTFLAG), item(BUDOUTFLAG), item(ICBCFL)});
  io_write_formatted(LISTUNIT,
                     FMT("('0','HEAD/DRAWDOWN PRINTOUT FLAG =',I2,5X,'TOTAL BUDGET PRINTOUT FLAG =',I2,5X,"
                         "'CELL-BY-CELL FLOW TERM FLAG =',I2)"),
                     {item(HDOUTFLAG), item(BUDOUTFLAG), item(ICBCFL)});

  // A negative code reads no further record, 0 reads one record for all layers, and a positive
  // code reads one record per layer.
  if (LAYERCODE < 0) {
    io_write_formatted(LISTUNIT, FMT("(' ','REUSING PREVIOUS VALUES OF IOFLG')"));
  } else if (LAYERCODE == 0) {
    std::int32_t flags[4] = {0, 0, 0, 0};
    io_read_formatted(OCUNIT, FMT("(4I10)"), {item(flags[0]), item(flags[1]), item(flags[2]), item(flags[3])});
    for (std::int32_t K = 1; K <= NLAYERS; ++K)
      for (std::int32_t c = 1; c <= 4; ++c) IOFLG(K, c) = flags[c - 1];
    io_write_formatted(LISTUNIT,
                       FMT("('0','OUTPUT FLAGS FOR ALL LAYERS ARE THE SAME:',/,1X,'  HEAD    DRAWDOWN  HEAD  DRAWDOWN',"
                           "/,1X,'PRINTOUT  PRINTOUT  SAVE    SAVE',/,1X,34('-'),/,1X,I5,I10,I8,I8)"),
                       {item(flags[0]), item(flags[1]), item(flags[2]), item(flags[3])});
  } else {
    // The records must come in layer order and number exactly NLAYERS. All are read before the
    // table is printed.
    for (std::int32_t K = 1; K <= NLAYERS; ++K) {
      std::int32_t flags[4] = {0, 0, 0, 0};
      io_read_formatted(OCUNIT, FMT("(4I10)"), {item(flags[0]), item(flags[1]), item(flags[2]), item(flags[3])});
      for (std::int32_t c = 1; c <= 4; ++c) IOFLG(K, c) = flags[c - 1];
    }
    io_write_formatted(LISTUNIT,
                       FMT("('0','OUTPUT FLAGS FOR EACH LAYER:',/,1X,'         HEAD    DRAWDOWN  HEAD  DRAWDOWN',"
                           "/,1X,'LAYER  PRINTOUT  PRINTOUT  SAVE    SAVE',/,1X,41('-'))"));
    OutputFlags flags = IOFLG;
    for (std::int32_t K = 1; K <= NLAYERS; ++K)
      io_write_formatted(LISTUNIT, FMT("(1X,I4,I8,I10,I8,I8)"),
                         {item(K), item(flags(K, 1)), item(flags(K, 2)), item(flags(K, 3)), item(flags(K, 4))});
  }

  // With a file only the budget is forced; HDOUTFLAG stays as read, so heads may be left out even
  // at the last step. The listing above shows the flag as read, so it can report 0 for a step
  // whose budget is printed.
  if (forced) BUDOUTFLAG = 1;
}

}  // namespace kestrun
