// The volumetric budget table and the protocol by which every budget routine makes its entry.
//
// The table has 20 entries. Entry L has a 16-character name and four 32-bit values: 1 the
// cumulative volume in, 2 the cumulative volume out, 3 the rate in, 4 the rate out (outflows
// are held as positive numbers). BUDNEXT is the next free entry; the driver sets it to 1 before
// the first budget routine of each time step, so an active package's term has the same entry in
// every step and its cumulative volumes run over the whole simulation.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "util/work_array.h"

namespace kestrun {

inline constexpr std::int32_t kBudgetEntries = 20;

// BUDNAMES: the names of the entries, 16 characters each, right-aligned with leading blanks.
class BudgetNames {
 public:
  // The 16 characters of entry L (1 to 20), as four words of 4 characters.
  char* operator()(std::int32_t L);
  const char* operator()(std::int32_t L) const;
  void set(std::int32_t L, std::string_view name);

 private:
  std::array<char, kBudgetEntries * 16> chars_{};
};

// BUDVALS: value v (1 to 4) of entry L (1 to 20) is BUDVALS(v, L).
class BudgetValues {
 public:
  float& operator()(std::int32_t v, std::int32_t L);
  float operator()(std::int32_t v, std::int32_t L) const;
  // Sets all 80 values to 0.0.
  void clear() { values_.fill(0.0f); }

 private:
  std::array<float, kBudgetEntries * 4> values_{};
};

struct BudgetTable {
  BudgetNames BUDNAMES;
  BudgetValues BUDVALS;
  std::int32_t BUDNEXT = 0;
};

// How an entry's cumulative inflow volume (value 1) is kept by the routine that writes it.
enum class InflowVolume {
  Accumulated,  // grows by this step's inflow volume
  Untouched,    // the term has no inflow and leaves value 1 as it stands
  Cleared,      // the term has no inflow and sets value 1 to 0 every step
};

// Makes the entry at BUDNEXT of a term summed as rates: values 3 and 4 are set to the rates,
// values 1 and 2 grow by rate x DELT (the product in extended precision added to the stored
// value, the sum rounded once to 32 bits), the name is written and BUDNEXT advanced.
void budget_entry_from_rates(BudgetTable& budget, std::string_view name, const float& RATEIN,
                             const float& RATEOUT, const float& DELT,
                             InflowVolume inflow = InflowVolume::Accumulated);

// Makes the entry at BUDNEXT of a term summed as volumes (storage): values 1 and 2 grow by the
// volumes, values 3 and 4 are set to volume / DELT, the name is written and BUDNEXT advanced.
void budget_entry_from_volumes(BudgetTable& budget, std::string_view name, const float& VOLIN,
                               const float& VOLOUT, const float& DELT);

// What every budget routine of a time step works on: the budget table, the scratch grid BUFF,
// the step's length and numbers, the step's cell-by-cell flag and the listing.
struct BudgetStep {
  BudgetTable& budget;
  Grid<float> BUFF;
  Dims dims;
  float DELT;
  std::int32_t STEPNO;
  std::int32_t PERIODNO;
  std::int32_t ICBCFL;
  std::int32_t LISTUNIT;
};

// One budget pass of a term that is booked as rates, cell by cell or entry by entry: the rates
// in and out (32-bit sums rounded after every addition; a rate of exactly 0 counts in neither),
// the cell-by-cell record on the package's unit when the step saves and the package's code is
// greater than 0, and the budget entry.
class RateBudgetPass {
 public:
  // CBCUNIT is the package's cell-by-cell code.
  RateBudgetPass(BudgetStep& step, std::int32_t CBCUNIT);

  // SAVECBC: 1 when the step's ICBCFL is not 0 and the package's code is greater than 0.
  std::int32_t SAVECBC() const { return SAVECBC_; }
  // Whether the package prints its flows this step: a negative code and ICBCFL not 0.
  bool printing() const { return CBCUNIT_ < 0 && step_.ICBCFL != 0; }

  // Sets BUFF to 0 at every cell of the grid when the pass saves.
  void clear_buff();
  // Adds a rate to the inflow sum (rate > 0) or its magnitude to the outflow sum (rate < 0).
  void book(float RATE);
  // Takes a term formed in extended precision from the outflow sum as it stands, with no sign
  // test (a term whose outflow is booked before it is rounded to a rate).
  void subtract_from_outflow(long double term);
  // Saves BUFF under `label` through the budget saver when the pass saves.
  void save(std::string_view label);
  // Writes the entry at BUDNEXT from the two sums (volumes grow by rate x DELT; `inflow` says how
  // the cumulative inflow is kept).
  void entry(std::string_view name, InflowVolume inflow = InflowVolume::Accumulated);

  float RATEIN() const { return RATEIN_; }
  float RATEOUT() const { return RATEOUT_; }

 private:
  BudgetStep& step_;
  std::int32_t CBCUNIT_;
  std::int32_t SAVECBC_;
  float RATEIN_ = 0.0f;
  float RATEOUT_ = 0.0f;
};

// Prints the table of entries 1 to BUDNEXT - 1 with their totals, differences and percent
// discrepancies; a table without entries prints nothing.
void bas1_budget_table(const BudgetTable& budget, const std::int32_t& STEPNO, const std::int32_t& PERIODNO,
                       const std::int32_t& LISTUNIT);

}  // namespace kestrun
