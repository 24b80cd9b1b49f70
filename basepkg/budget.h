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

namespace kestrun {

inline constexpr std::int32_t BUDGET_ENTRIES = 20;

// BUDNAMES: the names of the entries, 16 characters each, right-aligned with leading blanks.
class BudgetNames {
 public:
  // The 16 characters of entry L (1 to 20), as four words of 4 characters.
  char* operator()(std::int32_t L);
  const char* operator()(std::int32_t L) const;
  void set(std::int32_t L, std::string_view name);

 private:
  std::array<char, BUDGET_ENTRIES * 16> chars_{};
};

// BUDVALS: value v (1 to 4) of entry L (1 to 20) is BUDVALS(v, L).
class BudgetValues {
 public:
  float& operator()(std::int32_t v, std::int32_t L);
  float operator()(std::int32_t v, std::int32_t L) const;
  // Sets all 80 values to 0.0.
  void clear() { values_.fill(0.0f); }

 private:
  std::array<float, BUDGET_ENTRIES * 4> values_{};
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

// Prints the table of entries 1 to BUDNEXT - 1 with their totals, differences and percent
// discrepancies; a table without entries prints nothing.
void bas1_budget_table(const BudgetTable& budget, const std::int32_t& STEPNO, const std::int32_t& PERIODNO,
                       const std::int32_t& LISTUNIT);

}  // namespace kestrun
