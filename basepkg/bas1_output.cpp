// The output at the end of every time step and the time summary.
#include "basepkg/bas1.h"
#include "util/real32.h"
#include "io/io.h"

namespace kestrun {

// PRINTED collects whether heads, drawdowns or the budget reached the listing. Saving alone does
// not set it, so a step that only saves layers gets neither time summary nor page eject. Head and
// drawdown output use BUFF as working room, so its earlier contents, and those of RHS when the two
// share memory, do not survive them.
void bas1_output(Grid<double> HEADCUR, Grid<float> HEADSTART, const std::int32_t& SAVESTART,
                 Grid<float> BUFF, OutputFlags IOFLG, const BudgetTable& budget,
                 Grid<std::int32_t> IBOUND, const std::int32_t& STEPNO, const std::int32_t& PERIODNO,
                 const float& DELT, const float& PERIODTIME, const float& SIMTIME, const std::int32_t& TIMEUNIT,
                 const Dims& dims, const std::int32_t& CONVFLAG, const std::int32_t& HDOUTFLAG,
                 const std::int32_t& BUDOUTFLAG, const OutputCodes& codes, const std::int32_t& LISTUNIT) {
  std::int32_t PRINTED = 0;
  if (CONVFLAG == 0)
    io_write_formatted(LISTUNIT,
                       FMT("('0',10X,'****FAILED TO CONVERGE IN TIME STEP',I3,' OF STRESS PERIOD',I3,'****')"),
                       {item(STEPNO), item(PERIODNO)});
  // One flag opens both head and drawdown output; IOFLG then selects the layers within each.
  if (HDOUTFLAG != 0) {
    bas1_head_output(HEADCUR, BUFF, IOFLG, STEPNO, PERIODNO, dims, LISTUNIT, codes.HEADFMT, codes.HEADUNIT, PRINTED,
                     PERIODTIME, SIMTIME);
    bas1_drawdown_output(HEADCUR, BUFF, IOFLG, STEPNO, PERIODNO, dims, LISTUNIT, codes.DDNFMT, codes.DDNUNIT,
                         HEADSTART, SAVESTART, IBOUND, PRINTED, PERIODTIME, SIMTIME);
  }
  if (BUDOUTFLAG != 0) {
    bas1_budget_table(budget, STEPNO, PERIODNO, LISTUNIT);
    PRINTED = 1;
  }
  if (PRINTED != 0) {
    bas1_time_summary(STEPNO, PERIODNO, DELT, PERIODTIME, SIMTIME, TIMEUNIT, LISTUNIT);
    io_write_formatted(LISTUNIT, FMT("('1')"));
  }
}

// Converts to seconds first and derives the other units from them. A value of 1.5 with 86400
// seconds per unit gives 129600 seconds, 2160 minutes, 36 hours, 1.5 days and about 0.0041 years.
TimeInUnits bas1_time_in_units(const float& value, const float& seconds_per_unit) {
  TimeInUnits t;
  t.seconds = to_real32(static_cast<long double>(value) * seconds_per_unit);
  // One chain of divisions from the 32-bit seconds; each quotient is rounded only where it is
  // kept for printing, the next division takes it unrounded.
  const long double minutes = static_cast<long double>(t.seconds) / 60.0L;
  const long double hours = minutes / 60.0L;
  const long double days = hours / 24.0L;
  const long double years = days / 365.25L;
  t.minutes = to_real32(minutes);
  t.hours = to_real32(hours);
  t.days = to_real32(days);
  t.years = to_real32(years);
  return t;
}

void bas1_time_summary(const std::int32_t& STEPNO, const std::int32_t& PERIODNO, const float& DELT,
                       const float& PERIODTIME, const float& SIMTIME, const std::int32_t& TIMEUNIT,
                       const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT, FMT("('0',/,/,/,10X,'TIME SUMMARY AT END OF TIME STEP',I3,' IN STRESS PERIOD',I3)"),
                     {item(STEPNO), item(PERIODNO)});
  // 0 marks a time unit that is undefined. It is only assigned, never computed, so the test for
  // equality below is exact.
  float seconds_per_unit = 0.0f;
  switch (TIMEUNIT) {
    case 1: seconds_per_unit = 1.0f; break;
    case 2: seconds_per_unit = 60.0f; break;
    case 3: seconds_per_unit = 3600.0f; break;
    case 4: seconds_per_unit = 86400.0f; break;
    // The same year length as the divisor in bas1_time_in_units; if only one were changed, a time
    // given in years would come back as a different number of years.
    case 5: seconds_per_unit = 31557600.0f; break;  // a year of 365.25 days
    default: break;
  }
  // Without a known unit nothing can be converted, so the three times are printed as they stand,
  // in one column.
  if (seconds_per_unit == 0.0f) {
    io_write_formatted(LISTUNIT,
                       FMT("(21X,'     TIME STEP LENGTH =',G15.6,/,21X,'   STRESS PERIOD TIME =',G15.6,/,21X,"
                           "'TOTAL SIMULATION TIME =',G15.6)"),
                       {item(DELT), item(PERIODTIME), item(SIMTIME)});
    return;
  }
  // Every value is formed before the table is written: a value beyond the real range ends the run
  // right after the summary's first line.
  const TimeInUnits step = bas1_time_in_units(DELT, seconds_per_unit);
  const TimeInUnits period = bas1_time_in_units(PERIODTIME, seconds_per_unit);
  const TimeInUnits total = bas1_time_in_units(SIMTIME, seconds_per_unit);
  io_write_formatted(LISTUNIT, FMT("(27X,'    SECONDS        MINUTES         HOURS',10X,'DAYS           YEARS',/,27X,75('-'))"));
  const auto line = [&](const Format& format, const TimeInUnits& t) {
    io_write_formatted(LISTUNIT, format,
                       {item(t.seconds), item(t.minutes), item(t.hours), item(t.days), item(t.years)});
  };
  line(FMT("(1X,'     TIME STEP LENGTH',5X,5G15.6)"), step);
  line(FMT("(1X,'   STRESS PERIOD TIME',5X,5G15.6)"), period);
  line(FMT("(1X,'TOTAL SIMULATION TIME',5X,5G15.6)"), total);
}

}  // namespace kestrun
