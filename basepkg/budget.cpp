/*
 * Keeps the volumetric budget: one table row per flow term, with cumulative volumes and current
 * rates, printed with totals and discrepancies. A RateBudgetPass sums a term's flows and hands
 * them to budget_entry_from_rates, while terms summed as volumes go to budget_entry_from_volumes.
 * Both write the row at BUDNEXT and advance it, and bas1_budget_table prints the rows before it.
 * Volumes build on what the row already holds, so terms must be entered in the same order in each
 * step.
 */
#include "basepkg/budget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/real32.h"
#include "io/io.h"
#include "util/util.h"

namespace kestrun {

namespace {

// The packages of the system make at most eight entries; an entry outside the table is a fault
// of the program, never of the input.
void check_entry(std::int32_t L) {
  // A table whose BUDNEXT is still at its initial 0 is stopped here too, at the first attempt to
  // make an entry.
  if (L < 1 || L > kBudgetEntries) {
    std::fprintf(stderr, "internal error: budget entry %d outside the table of %d entries\n",
                 static_cast<int>(L), static_cast<int>(kBudgetEntries));
    std::abort();
  }
}

// Without this test a wrong v could land in a neighbouring entry: v = 5 of entry 1 gives index 4,
// which is value 1 of entry 2.
void check_value(std::int32_t v) {
  if (v < 1 || v > 4) {
    std::fprintf(stderr, "internal error: budget value %d of an entry\n", static_cast<int>(v));
    std::abort();
  }
}

}  // namespace

// Names lie end to end without terminators, so entry 3 starts at offset 32 and a reader must take
// exactly 16 characters.
char* BudgetNames::operator()(std::int32_t L) {
  check_entry(L);
  return chars_.data() + (L - 1) * 16;
}

const char* BudgetNames::operator()(std::int32_t L) const {
  check_entry(L);
  return chars_.data() + (L - 1) * 16;
}

void BudgetNames::set(std::int32_t L, std::string_view name) {
  // The copy below has a fixed length: a shorter name would be read past its end and a longer one
  // cut off. Callers pad with leading blanks.
  if (name.size() != 16) {
    std::fprintf(stderr, "internal error: budget name of %zu characters\n", name.size());
    std::abort();
  }
  std::memcpy((*this)(L), name.data(), 16);
}

// The four values of an entry are adjacent: BUDVALS(3, 2) is at index (2 - 1) x 4 + (3 - 1) = 6.
float& BudgetValues::operator()(std::int32_t v, std::int32_t L) {
  check_value(v);
  check_entry(L);
  return values_[static_cast<std::size_t>((L - 1) * 4 + (v - 1))];
}

float BudgetValues::operator()(std::int32_t v, std::int32_t L) const {
  check_value(v);
  check_entry(L);
  return values_[static_cast<std::size_t>((L - 1) * 4 + (v - 1))];
}

void budget_entry_from_rates(BudgetTable& budget, std::string_view name, const float& RATEIN,
                             const float& RATEOUT, const float& DELT, InflowVolume inflow) {
  const std::int32_t N = budget.BUDNEXT;
  BudgetValues& BUDVALS = budget.BUDVALS;
  // Rates are overwritten in each step, unlike the volumes. This first access also checks N before
  // anything in the table changes.
  BUDVALS(3, N) = RATEIN;
  BUDVALS(4, N) = RATEOUT;
  switch (inflow) {
    case InflowVolume::Accumulated:
      // With 10 stored, RATEIN 5 and DELT 2, value 1 becomes 10 + 5 x 2 = 20.
      BUDVALS(1, N) = to_real32(static_cast<long double>(BUDVALS(1, N)) + static_cast<long double>(RATEIN) * DELT);
      break;
    case InflowVolume::Untouched:
      break;
    case InflowVolume::Cleared:
      BUDVALS(1, N) = 0.0f;
      break;
  }
  BUDVALS(2, N) = to_real32(static_cast<long double>(BUDVALS(2, N)) + static_cast<long double>(RATEOUT) * DELT);
  budget.BUDNAMES.set(N, name);
  budget.BUDNEXT = N + 1;
}

void budget_entry_from_volumes(BudgetTable& budget, std::string_view name, const float& VOLIN,
                               const float& VOLOUT, const float& DELT) {
  const std::int32_t N = budget.BUDNEXT;
  BudgetValues& BUDVALS = budget.BUDVALS;
  BUDVALS(1, N) = to_real32(static_cast<long double>(BUDVALS(1, N)) + VOLIN);
  BUDVALS(2, N) = to_real32(static_cast<long double>(BUDVALS(2, N)) + VOLOUT);
  // A volume of 30 over a DELT of 10 gives a rate of 3. DELT divides here, so the caller must rule
  // out 0 first, as bcf1_budget does.
  BUDVALS(3, N) = to_real32(static_cast<long double>(VOLIN) / DELT);
  BUDVALS(4, N) = to_real32(static_cast<long double>(VOLOUT) / DELT);
  budget.BUDNAMES.set(N, name);
  budget.BUDNEXT = N + 1;
}

namespace {

// The difference of a column's totals and its percent discrepancy. The difference is carried
// unrounded into the percentage; a column whose totals are both 0 has no discrepancy.
struct Discrepancy {
  float difference;
  float percent;
};

Discrepancy discrepancy(float total_in, float total_out) {
  const long double D = static_cast<long double>(total_in) - total_out;
  Discrepancy result{to_real32(D), 0.0f};
  // The percentage is relative to the mean of the two totals: 105 in and 95 out give 10 x 100 /
  // 100 = 10 percent. With nothing flowing out it reaches 200. Two zero totals would divide 0 by
  // 0, so they keep the 0 set above.
  if (total_in != 0.0f || total_out != 0.0f)
    result.percent = to_real32((D * 100.0L) / ((static_cast<long double>(total_in) + total_out) / 2.0L));
  return result;
}

}  // namespace

void bas1_budget_table(const BudgetTable& budget, const std::int32_t& STEPNO, const std::int32_t& PERIODNO,
                       const std::int32_t& LISTUNIT) {
  const std::int32_t N = budget.BUDNEXT - 1;
  if (N <= 0) return;
  // Checking the last entry is enough, since the loops below run from 1 to N.
  check_entry(N);
  const BudgetNames& BUDNAMES = budget.BUDNAMES;
  const BudgetValues& BUDVALS = budget.BUDVALS;

  // The totals are rounded to 32 bits after each addition, so changing the order of summation can
  // change the last printed digits.
  float TOTRATEIN = 0.0f, TOTRATEOUT = 0.0f, TOTVOLIN = 0.0f, TOTVOLOUT = 0.0f;
  for (std::int32_t L = 1; L <= N; ++L) {
    TOTRATEIN = to_real32(static_cast<long double>(TOTRATEIN) + BUDVALS(3, L));
    TOTRATEOUT = to_real32(static_cast<long double>(TOTRATEOUT) + BUDVALS(4, L));
    TOTVOLIN = to_real32(static_cast<long double>(TOTVOLIN) + BUDVALS(1, L));
    TOTVOLOUT = to_real32(static_cast<long double>(TOTVOLOUT) + BUDVALS(2, L));
  }

  io_write_formatted(LISTUNIT,
                     FMT("('0',/,/,/,30X,'VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF',' TIME STEP',I3,"
                         "' IN STRESS PERIOD',I3,/,30X,77('-'))"),
                     {item(STEPNO), item(PERIODNO)});
  io_write_formatted(LISTUNIT,
                     FMT("('0',19X,'CUMULATIVE VOLUMES',6X,'L**3',37X,'RATES FOR THIS TIME STEP',6X,"
                         "'L**3/T',/,20X,18('-'),47X,24('-'),/,/,26X,'IN:',68X,'IN:',/,26X,'---',68X,'---')"));
  // Both loops share this line: the name appears twice, with the cumulative volume on the left and
  // the rate on the right. The first loop takes values 1 and 3, the second values 2 and 4.
  const Format& entry_line = FMT("(1X,18X,4A4,' =',G14.5,39X,4A4,' =',G14.5)");
  for (std::int32_t L = 1; L <= N; ++L)
    io_write_formatted(LISTUNIT, entry_line,
                       {chars(BUDNAMES(L), 4, 4), item(BUDVALS(1, L)), chars(BUDNAMES(L), 4, 4), item(BUDVALS(3, L))});
  io_write_formatted(LISTUNIT, FMT("('0',26X,'TOTAL IN =',G14.5,47X,'TOTAL IN =',G14.5)"),
                     {item(TOTVOLIN), item(TOTRATEIN)});
  io_write_formatted(LISTUNIT, FMT("('0',24X,'OUT:',67X,'OUT:',/,25X,4('-'),67X,4('-'))"));
  for (std::int32_t L = 1; L <= N; ++L)
    io_write_formatted(LISTUNIT, entry_line,
                       {chars(BUDNAMES(L), 4, 4), item(BUDVALS(2, L)), chars(BUDNAMES(L), 4, 4), item(BUDVALS(4, L))});
  io_write_formatted(LISTUNIT, FMT("('0',25X,'TOTAL OUT =',G14.5,46X,'TOTAL OUT =',G14.5)"),
                     {item(TOTVOLOUT), item(TOTRATEOUT)});

  const Discrepancy volumes = discrepancy(TOTVOLIN, TOTVOLOUT);
  const Discrepancy rates = discrepancy(TOTRATEIN, TOTRATEOUT);
  io_write_formatted(LISTUNIT, FMT("('0',26X,'IN - OUT =',G14.5,47X,'IN - OUT =',G14.5)"),
                     {item(volumes.difference), item(rates.difference)});
  io_write_formatted(LISTUNIT,
                     FMT("('0',15X,'PERCENT DISCREPANCY =',F20.2,30X,'PERCENT DISCREPANCY =',F20.2,/,/,/)"),
                     {item(volumes.percent), item(rates.percent)});
}

}  // namespace kestrun

namespace kestrun {

// The pass keeps a reference to the step, which must outlive it. Whether to save is settled here
// once, whereas printing() looks at ICBCFL at each call.
RateBudgetPass::RateBudgetPass(BudgetStep& step, std::int32_t CBCUNIT)
    : step_(step), CBCUNIT_(CBCUNIT), SAVECBC_(step.ICBCFL != 0 && CBCUNIT > 0 ? 1 : 0) {}

// BUFF is shared by the terms and saved whole, so cells that a term skips would otherwise show an
// earlier term's flows. Call it before filling BUFF.
void RateBudgetPass::clear_buff() {
  if (SAVECBC_ == 1) step_.BUFF.fill(0.0f);
}

// Outflow is kept positive by subtracting the negative rate: booking 5, -3 and -2 leaves 5 in and
// 5 out. The sums can equally hold volumes, as bcf1_budget uses them for storage.
void RateBudgetPass::book(float RATE) {
  if (RATE > 0.0f)
    RATEIN_ = to_real32(static_cast<long double>(RATEIN_) + RATE);
  else if (RATE < 0.0f)
    RATEOUT_ = to_real32(static_cast<long double>(RATEOUT_) - RATE);
}

// A term of -3 raises the outflow by 3, and a positive term lowers it.
void RateBudgetPass::subtract_from_outflow(long double term) {
  RATEOUT_ = to_real32(static_cast<long double>(RATEOUT_) - term);
}

// Leaves the sums alone, so one pass can save several records, as bcf1_face_flows does with one
// per face direction.
void RateBudgetPass::save(std::string_view label) {
  if (SAVECBC_ != 1) return;
  util_save_budget(step_.STEPNO, step_.PERIODNO, label, CBCUNIT_, step_.BUFF.values(), step_.dims.NCOLS,
                   step_.dims.NROWS, step_.dims.NLAYERS, step_.LISTUNIT);
}

// Call it once, after the last flow is booked: the sums are not reset, and a second call would
// take another row with the same amounts.
void RateBudgetPass::entry(std::string_view name, InflowVolume inflow) {
  budget_entry_from_rates(step_.budget, name, RATEIN_, RATEOUT_, step_.DELT, inflow);
}

}  // namespace kestrun
