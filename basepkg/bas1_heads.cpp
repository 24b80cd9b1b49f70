// Head and drawdown layers at the end of a time step: printed, saved, and the drawdown error
// measures.
#include <cmath>

#include "basepkg/bas1.h"
#include "util/real32.h"
#include "io/io.h"
#include "util/util.h"

namespace kestrun {

namespace {

constexpr std::string_view kHeadLabel = "            HEAD";
constexpr std::string_view kDrawdownLabel = "        DRAWDOWN";

// A negative print code selects the strip layout with the code's magnitude, any other code the
// wrapped layout with the code itself.
void print_layer(RealView layer, std::string_view label, const std::int32_t& code, const std::int32_t& STEPNO,
                 const std::int32_t& PERIODNO, const Dims& dims, std::int32_t K, const std::int32_t& LISTUNIT) {
  if (code < 0)
    util_print_layer_strips(layer, label, STEPNO, PERIODNO, dims.NCOLS, dims.NROWS, K, -code, LISTUNIT);
  else
    util_print_layer_wrapped(layer, label, STEPNO, PERIODNO, dims.NCOLS, dims.NROWS, K, code, LISTUNIT);
}

// Layer K of the heads, each rounded to 32 bits, into the first layer of BUFF.
RealView heads_of_layer(Grid<double> HEADCUR, Grid<float> BUFF, std::int32_t K) {
  const DoubleView heads = HEADCUR.layer(K);
  RealView first = BUFF.layer(1);
  for (std::int64_t i = 1; i <= heads.size(); ++i) first.set(i, to_real32(heads(i)));
  return first;
}

// The saving pass of heads or drawdowns: every layer whose save flag c is greater than 0 is
// written as a saved layer record on `unit`, after one announcement on the listing. Nothing is
// saved when the unit is 0 or less.
struct SavePass {
  const std::int32_t& STEPNO;
  const std::int32_t& PERIODNO;
  const float& PERIODTIME;
  const float& SIMTIME;
  const Dims& dims;
  const std::int32_t& LISTUNIT;

  template <class LayerOf>
  void save(OutputFlags IOFLG, std::int32_t c, const std::int32_t& unit, std::string_view label,
            const Format& announcement, LayerOf layer_of) const {
    if (unit <= 0) return;
    bool announce = true;
    for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
      if (IOFLG(K, c) <= 0) continue;
      if (announce) {
        io_write_formatted(LISTUNIT, announcement, {item(unit), item(STEPNO), item(PERIODNO)});
        announce = false;
      }
      const RealView layer = layer_of(K);
      util_save_layer(layer, label, STEPNO, PERIODNO, PERIODTIME, SIMTIME, dims.NCOLS, dims.NROWS, K, unit);
    }
  }
};

}  // namespace

void bas1_head_output(Grid<double> HEADCUR, Grid<float> BUFF, OutputFlags IOFLG,
                      const std::int32_t& STEPNO, const std::int32_t& PERIODNO, const Dims& dims,
                      const std::int32_t& LISTUNIT, const std::int32_t& HEADFMT, const std::int32_t& HEADUNIT,
                      std::int32_t& PRINTED, const float& PERIODTIME, const float& SIMTIME) {
  for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
    if (IOFLG(K, 1) == 0) continue;
    PRINTED = 1;
    const RealView layer = heads_of_layer(HEADCUR, BUFF, K);
    print_layer(layer, kHeadLabel, HEADFMT, STEPNO, PERIODNO, dims, K, LISTUNIT);
  }

  const SavePass pass{STEPNO, PERIODNO, PERIODTIME, SIMTIME, dims, LISTUNIT};
  pass.save(IOFLG, 3, HEADUNIT, kHeadLabel,
            FMT("('0','HEAD WILL BE SAVED ON UNIT',I3,' AT END OF TIME STEP',I3,', STRESS PERIOD',I3)"),
            [&](std::int32_t K) { return heads_of_layer(HEADCUR, BUFF, K); });
}

DrawdownMeasures bas1_drawdown_layer(Grid<double> HEADCUR, Grid<float> BUFF, Grid<float> HEADSTART,
                                     Grid<std::int32_t> IBOUND, const Dims& dims, std::int32_t K) {
  std::int32_t count = 0;
  float sum = 0.0f;
  float squares = 0.0f;
  for (std::int32_t I = 1; I <= dims.NROWS; ++I) {
    for (std::int32_t J = 1; J <= dims.NCOLS; ++J) {
      const float h = to_real32(HEADCUR(J, I, K));
      BUFF(J, I, K) = h;
      const std::int32_t bound = IBOUND(J, I, K);
      if (bound == 0) continue;
      // A positive drawdown is a fall of the head.
      const float d = to_real32(static_cast<long double>(HEADSTART(J, I, K)) - h);
      BUFF(J, I, K) = d;
      if (bound > 0) {
        count += 1;
        sum = to_real32(static_cast<long double>(sum) + d);
        squares = to_real32(static_cast<long double>(squares) + static_cast<long double>(d) * d);
      }
    }
  }
  // A layer without variable-head cells has no differences to measure.
  if (count == 0) return {0.0f, 0.0f};
  return {to_real32(static_cast<long double>(sum) / count),
          to_real32(std::pow(static_cast<long double>(squares) / count, 0.5L))};
}

void bas1_drawdown_output(Grid<double> HEADCUR, Grid<float> BUFF, OutputFlags IOFLG,
                          const std::int32_t& STEPNO, const std::int32_t& PERIODNO, const Dims& dims,
                          const std::int32_t& LISTUNIT, const std::int32_t& DDNFMT, const std::int32_t& DDNUNIT,
                          Grid<float> HEADSTART, const std::int32_t& SAVESTART,
                          Grid<std::int32_t> IBOUND, std::int32_t& PRINTED, const float& PERIODTIME,
                          const float& SIMTIME) {
  for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
    if (IOFLG(K, 2) == 0 && IOFLG(K, 4) == 0) continue;
    if (SAVESTART == 0) {
      io_write_formatted(LISTUNIT, FMT("('0','CANNOT CALCULATE DRAWDOWN BECAUSE START',' HEADS WERE NOT SAVED')"));
      io_stop();
    }
    const DrawdownMeasures measures = bas1_drawdown_layer(HEADCUR, BUFF, HEADSTART, IBOUND, dims, K);
    io_write_formatted(LISTUNIT,
                       FMT("(/,5X,'ERROR MEASURES ON COMPARISON OF','\"OBSERVED\" (INITIAL) AND MODELED HEADS',/,5X,"
                           "'LAYER',I3,3X,'AVERAGE NODAL DIFF',F10.5,3X,'RMS NODAL DIFF',F10.5)"),
                       {item(K), item(measures.average), item(measures.rms)});
  }

  for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
    if (IOFLG(K, 2) == 0) continue;
    print_layer(BUFF.layer(K), kDrawdownLabel, DDNFMT, STEPNO, PERIODNO, dims, K, LISTUNIT);
    PRINTED = 1;
  }

  const SavePass pass{STEPNO, PERIODNO, PERIODTIME, SIMTIME, dims, LISTUNIT};
  pass.save(IOFLG, 4, DDNUNIT, kDrawdownLabel,
            FMT("('0','DRAWDOWN WILL BE SAVED ON UNIT',I3,' AT END OF TIME STEP',I3,', STRESS PERIOD',I3)"),
            [&](std::int32_t K) { return BUFF.layer(K); });
}

}  // namespace kestrun
