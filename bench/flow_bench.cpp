// The flow benchmark: the largest model of the block-centered flow package solved by the strongly
// implicit procedure that fits in the work array of kestrun (50,000 elements), run end to end;
// and every per-cell loop of the flow package's formulation and of one SIP1 iteration beside its
// twin, the same loop with the same arithmetic and rounding written over plain arrays, on the
// model's own data.
//
// The model: 2 layers of 29 rows and 52 columns (3,016 cells), the upper layer unconfined
// (type 1), the lower one convertible (type 3), transient, constant heads in the first and the
// last column; SIP1 with at most 35 iterations and 5 parameters from the model's seed. Its
// allotments end at XNEXT - 1 = 50,000 exactly.
//
//   flow_bench [benchmark flags]  checks every twin against its loop, then times them
//   flow_bench --check            only the checks: each loop and its twin run once from the same
//                                 state, and every array of the run must come out bit-identical
//   flow_bench --listing          the listing of one whole run of the model, on standard output
//   flow_bench --pairs[=TEXT]     each loop and its twin timed in alternation (least of 101 rounds);
//                                 the sweeps against the raw one
//   flow_bench --count[=TEXT]     instructions per cell of every loop and twin (or of the cases
//                                 whose names hold TEXT), each case counted alone under callgrind
//                                 (the program runs itself under valgrind)
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <chrono>
#include <iterator>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "basepkg/bas1.h"
#include "bcf/bcf1.h"
#include "bcf/bcf1_cells.h"
#include "bcf/bcf1_layers.h"
#include "driver/driver.h"
#include "io/io.h"
#include "solvers/sip1.h"
#include "solvers/sip1_sweeps.h"
#include "solvers/sor1.h"
#include "util/real32.h"
#include "util/work_array.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrun;
using Extended = long double;

constexpr std::int32_t kXSize = 50000;
constexpr int kCols = 52, kRows = 29, kLayers = 2;
constexpr std::int64_t kLayerCells = std::int64_t{kCols} * kRows;
constexpr std::int64_t kCells = kLayerCells * kLayers;

// ---------------------------------------------------------------------------------------------
// The models: layer 1 of type 1, every layer below it of type 3 (its top 10 below the one above),
// constant heads in the first and the last column, one transient period of 10 steps. The SIP1
// model is the largest of 2 layers that fits in X with SIP1; the SOR1 ones are the largest of 1,
// 2 and 3 layers of 52 columns that fit with SOR1 (its band of NLAYERS + 1 values per slice
// equation takes a few elements per column only, so the rows can grow), and SOR1 runs on the
// SIP1 model's grid as well.

struct Model {
  const char* name;
  int layers, rows, cols;
  bool sor;
  int itermax = 35;
  const char* accparm = "1.0";  // SOR1's, as read
  std::int64_t cells() const { return std::int64_t{layers} * rows * cols; }
};

const Model kSipModel{"sip", kLayers, kRows, kCols, false};
const Model kSorSameGrid{"sor_29x52x2", 2, 29, 52, true, 75, "1.5"};
const Model kSorModels[] = {{"sor_86x52x1", 1, 86, 52, true, 75, "1.0"}, {"sor_37x52x2", 2, 37, 52, true, 75, "1.5"},
                            {"sor_24x52x3", 3, 24, 52, true, 75, "1.5"}};
const Model* const kAllModels[] = {&kSipModel, &kSorSameGrid, &kSorModels[0], &kSorModels[1], &kSorModels[2]};

std::string control(int source, const char* constant, const char* format, int print) {
  char record[64];
  std::snprintf(record, sizeof record, "%10d%10s%-20s%10d\n", source, constant, format, print);
  return record;
}

// One layer of values, a row at a time in lines of `per_line` fields of `width`.
template <class Value>
std::string layer_rows(const Model& m, Value (*value)(int column, int cols), int per_line, const char* field) {
  std::string text;
  char buffer[32];
  for (int row = 1; row <= m.rows; ++row)
    for (int column = 1; column <= m.cols; ++column) {
      std::snprintf(buffer, sizeof buffer, field, value(column, m.cols));
      text += buffer;
      if (column % per_line == 0 || column == m.cols) text += '\n';
    }
  return text;
}

int boundary_code(int column, int cols) { return column == 1 || column == cols ? -1 : 1; }
double upper_start_head(int column, int cols) { return column == cols ? 12.0 : 20.0; }
double lower_start_head(int column, int cols) { return column == cols ? 8.0 : 20.0; }

std::string basic_file(const Model& m) {
  char record[128];
  std::snprintf(record, sizeof record, "LARGEST FLOW MODEL IN X: %d LAYERS OF %d ROWS AND %d COLUMNS\n", m.layers,
                m.rows, m.cols);
  std::string text = record;
  text += m.layers == 1 ? "TYPE 1" : "TYPE 1 OVER TYPE 3";
  text += m.sor ? ", TRANSIENT, SOLVED BY SOR1\n" : ", TRANSIENT, SOLVED BY SIP1\n";
  std::snprintf(record, sizeof record, "%10d%10d%10d%10d%10d\n", m.layers, m.rows, m.cols, 1, 4);
  text += record;
  text += m.sor ? " 11  0  0  0  0  0  0  0  0  0 19  0  0  0  0  0  0  0  0  0  0  0  0  0\n"
                : " 11  0  0  0  0  0  0  0 19  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n";
  text += "         0         0\n";  // BUFF shares RHS; starting heads not kept
  for (int k = 1; k <= m.layers; ++k) {
    text += control(1, "1", "(26I3)", -1);
    text += layer_rows(m, boundary_code, 26, "%3d");
  }
  text += "    -999.0\n";
  for (int k = 1; k <= m.layers; ++k) {
    text += control(1, "1.0", "(13F6.1)", -1);
    text += layer_rows(m, k == 1 ? upper_start_head : lower_start_head, 13, "%6.1f");
  }
  text += "     100.0        10       1.2\n";
  return text;
}

std::string flow_file(const Model& m) {
  std::string text = "         0         0\n 1";
  for (int k = 2; k <= m.layers; ++k) text += " 3";
  text += '\n';
  for (const char* constant : {"1.0", "100.0", "100.0"}) text += control(0, constant, "", 0);  // ANISO, DELR, DELC
  // Layer 1, type 1: storage, conductivity, bottom, leakance to the layer below.
  for (const char* constant : {"0.15", "10.0", "10.0"}) text += control(0, constant, "", 0);
  if (m.layers > 1) text += control(0, "0.001", "", 0);
  // Each lower layer, type 3: storage, conductivity, bottom, leakance, secondary storage, top.
  for (int k = 2; k <= m.layers; ++k) {
    const std::string bottom = std::to_string(20 - 10 * k) + ".0", top = std::to_string(30 - 10 * k) + ".0";
    for (const char* constant : {"0.0001", "20.0", bottom.c_str()}) text += control(0, constant, "", 0);
    if (k < m.layers) text += control(0, "0.001", "", 0);
    for (const char* constant : {"0.15", top.c_str()}) text += control(0, constant, "", 0);
  }
  return text;
}

// SIP1: 5 parameters from the model's seed; SOR1: the model's acceleration; both close at 0.001. SOR1
// takes 75 iterations at most: the first step of a model of 2 or 3 layers needs more than 35.
std::string solver_file(const Model& m) {
  char record[128];
  if (m.sor)
    std::snprintf(record, sizeof record, "%10d\n%10s     0.001         1\n", m.itermax, m.accparm);
  else
    std::snprintf(record, sizeof record, "%10d         5\n       1.0     0.001         1       0.0         0\n", m.itermax);
  return record;
}

struct ModelFiles {
  explicit ModelFiles(const Model& m) {
    std::string pattern = (fs::temp_directory_path() / "kestrun_flow_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::ofstream(dir / "basic.txt", std::ios::binary) << basic_file(m);
    std::ofstream(dir / "bcf.txt", std::ios::binary) << flow_file(m);
    std::ofstream(dir / "solver.txt", std::ios::binary) << solver_file(m);
    devnull = std::fopen("/dev/null", "w");
  }
  ~ModelFiles() {
    std::fclose(devnull);
    fs::remove_all(dir);
  }
  int run(void (*program)()) const {
    Console console;
    console.out = devnull;
    std::vector<std::string> arguments;
    for (const char* name : {"listing.txt", "basic.txt", "bcf.txt", "solver.txt"})
      arguments.push_back((dir / name).string());
    return io_run_program(arguments, program, console);
  }
  std::string listing() const {
    std::ifstream in(dir / "listing.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir;
  std::FILE* devnull;
};

void whole_program() { kestrun_main(kXSize); }

// What the listing of a whole run tells: the elements of X in use after the last allotment, the
// iterations of all time steps, and whether a cell went dry.
struct RunFacts {
  long elements = 0;
  long iterations = 0;
  bool dry = false;
};

RunFacts listing_facts(const std::string& listing) {
  RunFacts facts;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t at = line.find("ELEMENTS OF X ARRAY USED OUT OF");
    if (at != std::string::npos) facts.elements = std::stol(line.substr(0, at));
    at = line.find("ITERATIONS FOR TIME STEP");
    if (at != std::string::npos) facts.iterations += std::stol(line.substr(0, at));
    if (line.find("WENT DRY") != std::string::npos) facts.dry = true;
  }
  return facts;
}

// ---------------------------------------------------------------------------------------------
// A model's state at the second iteration of its last time step (for the SIP1 model, when the
// heads of the lower layer's last variable-head column lie below its top): the driver's phases
// up to there (SIP1's iteration parameters come from the first iteration of the run), with the
// equations of the second iteration formed. Kept as the words of X and the run's variables.

struct Snapshot {
  RunState s;
  std::vector<std::uint32_t> words;
};
std::map<const Model*, Snapshot> g_snapshots;
const Model* g_model = &kSipModel;  // the model the program below sets up

RunArrays run_views(WorkArray& X, const RunState& s, const Model& m) {
  RunArrays v;
  v.grid = bas1_views(X, s.BAS.starts, s.BAS.dims, s.BAS.SAVESTART);
  v.bcf = bcf1_views(X, s.BCF, s.BAS.dims);
  if (m.sor)
    v.sor = sor1_views(X, s.SOR, s.BAS.dims);
  else
    v.sip = sip1_views(X, s.SIP, s.BAS.dims);
  return v;
}

void formulate(RunState& s, RunArrays& v) {
  bas1_formulate(v.grid.DIAGCOEF, v.grid.RHS);
  const Clock& c = s.clock;
  bcf1_formulate(v.grid, v.bcf, s.BCF, c.DELT, {c.ITERNO, c.STEPNO, c.PERIODNO}, s.BAS.dims, s.LISTUNIT);
}

void snapshot_program() {
  const Model& m = *g_model;
  Snapshot& snap = g_snapshots[&m];
  RunState& s = snap.s;
  s = RunState{};
  s.XSIZE = kXSize;
  s.BASUNIT = 1;
  s.LISTUNIT = 4;
  static WorkArray X(0);
  X = WorkArray(s.XSIZE);
  BasicState& B = s.BAS;
  Clock& c = s.clock;
  bas1_define(s.XNEXT, B.TITLE, B.NPERIODS, B.TIMEUNIT, c.SIMTIME, B.dims, B.NCELLS, s.BASUNIT, s.LISTUNIT, B.IUNIT);
  bas1_allocate(s.XNEXT, s.XSIZE, B.starts, s.BASUNIT, B.SAVESTART, B.dims, s.LISTUNIT);
  bcf1_allocate(s.XNEXT, s.XSIZE, s.BCF, B.IUNIT(Package::BCF1), B.dims, s.LISTUNIT);
  if (m.sor)
    sor1_allocate(s.XNEXT, s.XSIZE, s.SOR, s.SOLVER, B.dims, B.IUNIT(Package::SOR1), s.LISTUNIT);
  else
    sip1_allocate(s.XNEXT, s.XSIZE, s.SIP, s.SOLVER, B.dims, B.IUNIT(Package::SIP1), s.LISTUNIT);
  RunArrays v = run_views(X, s, m);
  GridArrays& g = v.grid;
  bas1_read_prepare(g.IBOUND, g.HEADCUR, g.HEADSTART, g.HEADPREV, B.SAVESTART, s.BASUNIT, B.TITLE, B.dims, B.NCELLS,
                    s.budget.BUDVALS, g.IOFLG, B.IUNIT(Package::OC), B.codes, s.LISTUNIT);
  bcf1_read_prepare(g, v.bcf, s.BCF, B.IUNIT(Package::BCF1), B.dims, s.LISTUNIT);
  if (m.sor)
    sor1_read_prepare(s.SOR, s.SOLVER, B.IUNIT(Package::SOR1), s.LISTUNIT);
  else
    sip1_read_prepare(s.SIP, s.SOLVER, v.sip.ITERPARM, B.IUNIT(Package::SIP1), s.LISTUNIT);
  c.PERIODNO = 1;
  bas1_stress(c.NSTEPS, c.DELT, c.STEPMULT, c.PERIODTIME, c.PERIODNO, s.BASUNIT, s.LISTUNIT);
  // The time steps before the last run to convergence; budgets and output change no head.
  auto solve = [&] {
    const SolveNumbers n{c.ITERNO, c.STEPNO, c.PERIODNO, c.NSTEPS};
    if (m.sor)
      sor1_solve(g, v.sor, solver_change_lists(X, s.SOLVER), s.SOR, s.SOLVER, n, B.dims, s.LISTUNIT);
    else
      sip1_solve(g, v.sip, solver_change_lists(X, s.SOLVER), s.SIP, s.SOLVER, n, B.dims, s.LISTUNIT);
  };
  for (c.STEPNO = 1; c.STEPNO <= c.NSTEPS; ++c.STEPNO) {
    bas1_advance(c.DELT, c.STEPMULT, c.SIMTIME, c.PERIODTIME, g.HEADCUR, g.HEADPREV, c.STEPNO, B.dims);
    if (c.STEPNO == c.NSTEPS) break;
    for (c.ITERNO = 1; c.ITERNO <= s.SOLVER.ITERMAX; ++c.ITERNO) {
      formulate(s, v);
      solve();
      if (s.SOLVER.CONVFLAG == 1) break;
    }
  }
  c.ITERNO = 1;
  formulate(s, v);
  solve();
  c.ITERNO = 2;
  formulate(s, v);
  // The timed solves must write nothing: no convergence, and never the last iteration.
  s.SOLVER.CLOSECRIT = -1.0f;
  IntView all = X.ints(1, X.size());
  snap.words.resize(static_cast<std::size_t>(X.size()));
  std::memcpy(snap.words.data(), all.address(1), snap.words.size() * sizeof(std::uint32_t));
  io_stop();
}

const Snapshot& snapshot_of(const Model& m) {
  if (g_snapshots.count(&m)) return g_snapshots[&m];
  ModelFiles files(m);
  g_model = &m;
  if (files.run(snapshot_program) != 0 || !g_snapshots.count(&m)) {
    std::fprintf(stderr, "the set-up of model %s did not end with the stop\n", m.name);
    std::exit(1);
  }
  return g_snapshots[&m];
}

// ---------------------------------------------------------------------------------------------
// The same state twice: in a work array of its own, seen through the package's views, and in plain
// vectors for the twins.

template <class T>
std::vector<T> plain_copy(const View<T>& v) {
  std::vector<T> values(static_cast<std::size_t>(v.size()));
  if (v.size() > 0) std::memcpy(values.data(), v.address(1), values.size() * sizeof(T));
  return values;
}

struct Plain {
  // The dimensions, as the run holds them (not constants of the program).
  std::int32_t NCOLS = 0, NROWS = 0, NLAYERS = 0;
  std::int64_t NLAYCELLS = 0;
  std::vector<double> HEADCUR;
  std::vector<float> HEADPREV;
  std::vector<std::int32_t> IBOUND;
  std::vector<float> CONDROW, CONDCOL, CONDVERT, DIAGCOEF, RHS, DELR, DELC;
  std::vector<float> STORPRI, STORSEC, ANISO, BOTTOM, HYDCOND, TOP;
  std::vector<float> FACCOL, FACROW, FACLAY, DELTAH, ITERPARM;
  std::vector<float> BANDMAT, SLICEVEC;
  std::vector<std::int32_t> SLICEEQN;
};

struct State {
  const Model& model;
  const Snapshot& snap;
  RunState s = snap.s;
  WorkArray X{snap.s.XSIZE};
  RunArrays v;
  Plain p;
  LargestChange package_largest, twin_largest;
  // A layer or array restored before each pass of a loop that rewrites its input, one for each side.
  std::vector<float> package_saved, twin_saved;

  explicit State(const Model& m = kSipModel) : model(m), snap(snapshot_of(m)) {
    IntView all = X.ints(1, X.size());
    std::memcpy(all.address(1), snap.words.data(), snap.words.size() * sizeof(std::uint32_t));
    v = run_views(X, s, m);
    const GridArrays& g = v.grid;
    p.NCOLS = dims().NCOLS;
    p.NROWS = dims().NROWS;
    p.NLAYERS = dims().NLAYERS;
    p.NLAYCELLS = std::int64_t{p.NCOLS} * p.NROWS;
    p.HEADCUR = plain_copy(g.HEADCUR.values());
    p.HEADPREV = plain_copy(g.HEADPREV.values());
    p.IBOUND = plain_copy(g.IBOUND.values());
    p.CONDROW = plain_copy(g.CONDROW.values());
    p.CONDCOL = plain_copy(g.CONDCOL.values());
    p.CONDVERT = plain_copy(g.CONDVERT.values());
    p.DIAGCOEF = plain_copy(g.DIAGCOEF.values());
    p.RHS = plain_copy(g.RHS.values());
    p.DELR = plain_copy(g.DELR);
    p.DELC = plain_copy(g.DELC);
    p.STORPRI = plain_copy(v.bcf.STORPRI.values());
    p.STORSEC = plain_copy(v.bcf.STORSEC.values());
    p.ANISO = plain_copy(v.bcf.ANISO);
    p.BOTTOM = plain_copy(v.bcf.BOTTOM.values());
    p.HYDCOND = plain_copy(v.bcf.HYDCOND.values());
    p.TOP = plain_copy(v.bcf.TOP.values());
    p.FACCOL = plain_copy(v.sip.FACCOL.values());
    p.FACROW = plain_copy(v.sip.FACROW.values());
    p.FACLAY = plain_copy(v.sip.FACLAY.values());
    p.DELTAH = plain_copy(v.sip.DELTAH.values());
    p.ITERPARM = plain_copy(v.sip.ITERPARM);
    p.BANDMAT = plain_copy(v.sor.BANDMAT.values());
    p.SLICEVEC = plain_copy(v.sor.SLICEVEC);
    p.SLICEEQN = plain_copy(v.sor.SLICEEQN.values());
  }
  const Dims& dims() const { return s.BAS.dims; }
  double w() const { return p.ITERPARM[static_cast<std::size_t>((s.clock.ITERNO - 1) % s.SIP.NITPARM)]; }
  SolveNumbers solve_numbers() const {
    const Clock& c = s.clock;
    return {c.ITERNO, c.STEPNO, c.PERIODNO, c.NSTEPS};
  }
};

// Whether the package's arrays and the twins' vectors hold the same bits, naming the first that
// differs.
template <class T>
bool same(const char* name, const View<T>& v, const std::vector<T>& plain, std::string& first) {
  if (static_cast<std::size_t>(v.size()) == plain.size() &&
      (plain.empty() || std::memcmp(v.address(1), plain.data(), plain.size() * sizeof(T)) == 0))
    return true;
  if (first.empty()) first = name;
  return false;
}

std::string first_difference(const State& st) {
  std::string first;
  const GridArrays& g = st.v.grid;
  const Plain& p = st.p;
  same("HEADCUR", g.HEADCUR.values(), p.HEADCUR, first);
  same("HEADPREV", g.HEADPREV.values(), p.HEADPREV, first);
  same("IBOUND", g.IBOUND.values(), p.IBOUND, first);
  same("CONDROW", g.CONDROW.values(), p.CONDROW, first);
  same("CONDCOL", g.CONDCOL.values(), p.CONDCOL, first);
  same("CONDVERT", g.CONDVERT.values(), p.CONDVERT, first);
  same("DIAGCOEF", g.DIAGCOEF.values(), p.DIAGCOEF, first);
  same("RHS", g.RHS.values(), p.RHS, first);
  same("STORPRI", st.v.bcf.STORPRI.values(), p.STORPRI, first);
  same("STORSEC", st.v.bcf.STORSEC.values(), p.STORSEC, first);
  same("FACCOL", st.v.sip.FACCOL.values(), p.FACCOL, first);
  same("FACROW", st.v.sip.FACROW.values(), p.FACROW, first);
  same("FACLAY", st.v.sip.FACLAY.values(), p.FACLAY, first);
  same("DELTAH", st.v.sip.DELTAH.values(), p.DELTAH, first);
  same("BANDMAT", st.v.sor.BANDMAT.values(), p.BANDMAT, first);
  same("SLICEVEC", st.v.sor.SLICEVEC, p.SLICEVEC, first);
  same("SLICEEQN", st.v.sor.SLICEEQN.values(), p.SLICEEQN, first);
  const LargestChange& a = st.package_largest;
  const LargestChange& b = st.twin_largest;
  if (first.empty() && (std::memcmp(&a.CHGMAX, &b.CHGMAX, sizeof(float)) != 0 ||
                        std::memcmp(&a.CHGSIGNED, &b.CHGSIGNED, sizeof(float)) != 0 || a.layer != b.layer ||
                        a.row != b.row || a.column != b.column))
    first = "the largest change";
  return first;
}

// ---------------------------------------------------------------------------------------------
// The twins: each a copy of the package's loop over plain arrays, 0-based, with the same
// arithmetic and the same rounding points. Like the package's routines, which live in the
// library, none is inlined into its caller or analysed across its call.

[[noreturn]] [[gnu::noinline]] void twin_fault(const char* what) {
  std::fprintf(stderr, "twin: %s\n", what);
  std::abort();
}

// Layer k (1-based) of a plain grid array.
template <class T>
T* layer_at(std::vector<T>& a, std::int32_t k, std::int64_t NLAYCELLS) {
  return a.data() + (k - 1) * NLAYCELLS;
}

[[gnu::noipa]] void twin_clear(Plain& p) {
  const std::int64_t NCELLS = p.NLAYCELLS * p.NLAYERS;
  float* DIAG = p.DIAGCOEF.data();
  float* RHS = p.RHS.data();
  for (std::int64_t n = 0; n < NCELLS; ++n) DIAG[n] = 0.0f;
  for (std::int64_t n = 0; n < NCELLS; ++n) RHS[n] = 0.0f;
}

[[gnu::noipa]] void twin_went_dry(Plain& p, std::int32_t J, std::int32_t I, std::int32_t K) {
  const std::int64_t c = (K - 1) * p.NLAYCELLS + std::int64_t{I - 1} * p.NCOLS + (J - 1);
  p.HEADCUR[static_cast<std::size_t>(c)] = kDryHead;
  p.CONDCOL[static_cast<std::size_t>(c)] = 0.0f;
  p.IBOUND[static_cast<std::size_t>(c)] = 0;
  if (K < p.NLAYERS) p.CONDVERT[static_cast<std::size_t>(c)] = 0.0f;
  if (K > 1) p.CONDVERT[static_cast<std::size_t>(c - p.NLAYCELLS)] = 0.0f;
}

[[gnu::noipa]] void twin_cell_transmissivity(Plain& p, std::int32_t K, std::int32_t KBOT, std::int32_t KTOP,
                                                bool capped) {
  const std::int32_t* IB = layer_at(p.IBOUND, K, p.NLAYCELLS);
  const double* H = layer_at(p.HEADCUR, K, p.NLAYCELLS);
  float* CC = layer_at(p.CONDCOL, K, p.NLAYCELLS);
  const float* HK = layer_at(p.HYDCOND, KBOT, p.NLAYCELLS);
  const float* BOT = layer_at(p.BOTTOM, KBOT, p.NLAYCELLS);
  const float* TOP = capped ? layer_at(p.TOP, KTOP, p.NLAYCELLS) : nullptr;
  const std::int32_t NCOLS = p.NCOLS, NROWS = p.NROWS;
  for (std::int32_t I = 0; I < NROWS; ++I)
    for (std::int32_t J = 0; J < NCOLS; ++J) {
      const std::int64_t c = std::int64_t{I} * NCOLS + J;
      if (IB[c] == 0) {
        CC[c] = 0.0f;
        continue;
      }
      float HV = head32(H[c]);
      if (capped && HV > TOP[c]) HV = TOP[c];
      const float THICK = to_real32(static_cast<long double>(HV) - BOT[c]);
      if (THICK > 0.0f) {
        CC[c] = to_real32(static_cast<long double>(HK[c]) * THICK);
        continue;
      }
      twin_went_dry(p, J + 1, I + 1, K);
    }
}

[[gnu::noipa]] void twin_branch_conductance(Plain& p, std::int32_t K) {
  const float ANISO2 = to_real32(2.0L * p.ANISO[static_cast<std::size_t>(K - 1)]);
  float* CR = layer_at(p.CONDROW, K, p.NLAYCELLS);
  float* TR = layer_at(p.CONDCOL, K, p.NLAYCELLS);
  const float* DELR = p.DELR.data();
  const float* DELC = p.DELC.data();
  const std::int32_t NCOLS = p.NCOLS, NROWS = p.NROWS;
  for (std::int32_t I = 0; I < NROWS; ++I) {
    const long double DELCI = DELC[I];
    for (std::int32_t J = 0; J < NCOLS; ++J) {
      const std::int64_t c = std::int64_t{I} * NCOLS + J;
      const float TRJI = TR[c];
      if (TRJI == 0.0f) {
        CR[c] = 0.0f;
        continue;
      }
      if (J + 1 < NCOLS) {
        const float TRnext = TR[c + 1];
        const long double numerator = DELCI * TRnext * TRJI * 2;
        const long double denominator =
            static_cast<long double>(DELR[J]) * TRnext + static_cast<long double>(DELR[J + 1]) * TRJI;
        if (denominator == 0.0L) twin_fault("zero denominator along the row");
        CR[c] = to_real32(numerator / denominator);
      }
      if (I + 1 < NROWS) {
        const float TRbelow = TR[c + NCOLS];
        const long double numerator = static_cast<long double>(DELR[J]) * ANISO2 * TRbelow * TRJI;
        const long double denominator = DELCI * TRbelow + static_cast<long double>(DELC[I + 1]) * TRJI;
        if (denominator == 0.0L) twin_fault("zero denominator along the column");
        TR[c] = to_real32(numerator / denominator);
      }
    }
  }
}

[[gnu::noipa]] void twin_convertible_storage(float* DIAG, float* RHS, const float* HPREV, const double* H,
                                                const std::int32_t* IB, const float* SP, const float* SS,
                                                const float* TOP, float RECIPDT, std::int32_t NCOLS,
                                                std::int32_t NROWS) {
  for (std::int32_t I = 0; I < NROWS; ++I)
    for (std::int32_t J = 0; J < NCOLS; ++J) {
      const std::int64_t c = std::int64_t{I} * NCOLS + J;
      if (IB[c] <= 0) continue;
      const float primary = to_real32(static_cast<long double>(SP[c]) * RECIPDT);
      const float secondary = to_real32(static_cast<long double>(SS[c]) * RECIPDT);
      const float T = TOP[c];
      const float HP = HPREV[c];
      const float SPREV = HP > T ? primary : secondary;
      const float SCUR = head32(H[c]) > T ? primary : secondary;
      DIAG[c] = to_real32(static_cast<long double>(DIAG[c]) - SCUR);
      RHS[c] = to_real32((static_cast<long double>(RHS[c]) - (static_cast<long double>(HP) - T) * SPREV) -
                         static_cast<long double>(SCUR) * T);
    }
}

[[gnu::noipa]] void twin_confined_storage(float* DIAG, float* RHS, const float* HPREV, const std::int32_t* IB,
                                             const float* SP, float RECIPDT, std::int32_t NCOLS, std::int32_t NROWS) {
  for (std::int32_t I = 0; I < NROWS; ++I)
    for (std::int32_t J = 0; J < NCOLS; ++J) {
      const std::int64_t c = std::int64_t{I} * NCOLS + J;
      if (IB[c] <= 0) continue;
      const long double SRATE = static_cast<long double>(SP[c]) * RECIPDT;
      DIAG[c] = to_real32(static_cast<long double>(DIAG[c]) - SRATE);
      RHS[c] = to_real32(static_cast<long double>(RHS[c]) - HPREV[c] * SRATE);
    }
}

[[gnu::noipa]] void twin_limit_from_above(float* DIAG, float* RHS, const double* H, const std::int32_t* IB,
                                             const float* CVABOVE, const float* TOP, std::int32_t NCOLS,
                                             std::int32_t NROWS) {
  for (std::int32_t I = 0; I < NROWS; ++I)
    for (std::int32_t J = 0; J < NCOLS; ++J) {
      const std::int64_t c = std::int64_t{I} * NCOLS + J;
      if (IB[c] <= 0) continue;
      const float T = TOP[c];
      if (!(head32(H[c]) < T)) continue;
      const float CV = CVABOVE[c];
      RHS[c] = to_real32(static_cast<long double>(CV) * T + RHS[c]);
      DIAG[c] = to_real32(static_cast<long double>(CV) + DIAG[c]);
    }
}

[[gnu::noipa]] void twin_limit_toward_below(float* RHS, const std::int32_t* IB, const double* HBELOW,
                                               const float* CV, const float* TOPBELOW, std::int32_t NCOLS,
                                               std::int32_t NROWS) {
  for (std::int32_t I = 0; I < NROWS; ++I)
    for (std::int32_t J = 0; J < NCOLS; ++J) {
      const std::int64_t c = std::int64_t{I} * NCOLS + J;
      if (IB[c] <= 0) continue;
      const float T = TOPBELOW[c];
      const float HB = head32(HBELOW[c]);
      if (!(HB < T)) continue;
      RHS[c] = to_real32(static_cast<long double>(RHS[c]) - CV[c] * (static_cast<long double>(T) - HB));
    }
}

// The model's layers: 1 of type 1 (bottom ordinal 1, no top), 2 of type 3 (bottom and top
// ordinals 2 and 1).
float twin_recipdt(const State& st) { return to_real32(1.0L / st.s.clock.DELT); }

void twin_formulate(State& st) {
  Plain& p = st.p;
  twin_cell_transmissivity(p, 1, 1, 0, false);
  twin_branch_conductance(p, 1);
  twin_cell_transmissivity(p, 2, 2, 1, true);
  twin_branch_conductance(p, 2);
  if (st.s.clock.DELT == 0.0f) twin_fault("step length 0");
  const float RECIPDT = twin_recipdt(st);
  twin_confined_storage(layer_at(p.DIAGCOEF, 1, p.NLAYCELLS), layer_at(p.RHS, 1, p.NLAYCELLS),
                        layer_at(p.HEADPREV, 1, p.NLAYCELLS), layer_at(p.IBOUND, 1, p.NLAYCELLS),
                        layer_at(p.STORPRI, 1, p.NLAYCELLS), RECIPDT, p.NCOLS, p.NROWS);
  twin_convertible_storage(
      layer_at(p.DIAGCOEF, 2, p.NLAYCELLS), layer_at(p.RHS, 2, p.NLAYCELLS), layer_at(p.HEADPREV, 2, p.NLAYCELLS),
      layer_at(p.HEADCUR, 2, p.NLAYCELLS), layer_at(p.IBOUND, 2, p.NLAYCELLS), layer_at(p.STORPRI, 2, p.NLAYCELLS),
      layer_at(p.STORSEC, 1, p.NLAYCELLS), layer_at(p.TOP, 1, p.NLAYCELLS), RECIPDT, p.NCOLS, p.NROWS);
  twin_limit_toward_below(layer_at(p.RHS, 1, p.NLAYCELLS), layer_at(p.IBOUND, 1, p.NLAYCELLS),
                          layer_at(p.HEADCUR, 2, p.NLAYCELLS), layer_at(p.CONDVERT, 1, p.NLAYCELLS),
                          layer_at(p.TOP, 1, p.NLAYCELLS), p.NCOLS, p.NROWS);
  twin_limit_from_above(layer_at(p.DIAGCOEF, 2, p.NLAYCELLS), layer_at(p.RHS, 2, p.NLAYCELLS),
                        layer_at(p.HEADCUR, 2, p.NLAYCELLS), layer_at(p.IBOUND, 2, p.NLAYCELLS),
                        layer_at(p.CONDVERT, 1, p.NLAYCELLS), layer_at(p.TOP, 1, p.NLAYCELLS), p.NCOLS, p.NROWS);
}

[[gnu::noipa]] void twin_clear_factors(Plain& p) {
  const std::int64_t NCELLS = p.NLAYCELLS * p.NLAYERS;
  for (std::vector<float>* a : {&p.FACCOL, &p.FACROW, &p.FACLAY, &p.DELTAH}) {
    float* values = a->data();
    for (std::int64_t n = 0; n < NCELLS; ++n) values[n] = 0.0f;
  }
}

[[gnu::noipa]] void twin_forward_sweep(Plain& p, const double w, const float ACCPARM, const SweepDirection dir) {
  const double* h = p.HEADCUR.data();
  const std::int32_t* IBOUND = p.IBOUND.data();
  const float* CONDROW = p.CONDROW.data();
  const float* CONDCOL = p.CONDCOL.data();
  const float* CONDVERT = p.CONDVERT.data();
  const float* DIAGCOEF = p.DIAGCOEF.data();
  const float* RHS = p.RHS.data();
  float* FACCOL = p.FACCOL.data();
  float* FACROW = p.FACROW.data();
  float* FACLAY = p.FACLAY.data();
  float* DELTAH = p.DELTAH.data();
  const std::int32_t NCOLS = dir.NCOLS;

  for (std::int32_t k = 1; k <= dir.NLAYERS; ++k) {
    const bool layer_behind = k > 1, layer_ahead = k < dir.NLAYERS;
    for (std::int32_t i = 1; i <= dir.NROWS; ++i) {
      const bool row_behind = i > 1, row_ahead = i < dir.NROWS;
      const std::int64_t first = dir.first(i, k) - 1;
      for (std::int32_t j = 1; j <= NCOLS; ++j) {
        const std::int64_t n = first + j;
        if (IBOUND[n] <= 0) continue;
        const bool column_behind = j > 1, column_ahead = j < NCOLS;
        const std::int64_t nl = n - dir.lay, nr = n - dir.row, nc = n - 1;

        const double Z = layer_behind ? CONDVERT[n + dir.upper_face] : 0.0;
        const double B = row_behind ? CONDCOL[n + dir.back_face] : 0.0;
        const double D = column_behind ? CONDROW[nc] : 0.0;
        const double F = column_ahead ? CONDROW[n] : 0.0;
        const double H = row_ahead ? CONDCOL[n + dir.front_face] : 0.0;
        const double S = layer_ahead ? CONDVERT[n + dir.lower_face] : 0.0;
        const float colZ = layer_behind ? FACCOL[nl] : 0.0f;
        const float rowZ = layer_behind ? FACROW[nl] : 0.0f;
        const float layZ = layer_behind ? FACLAY[nl] : 0.0f;
        const float colB = row_behind ? FACCOL[nr] : 0.0f;
        const float rowB = row_behind ? FACROW[nr] : 0.0f;
        const float layB = row_behind ? FACLAY[nr] : 0.0f;
        const float colD = column_behind ? FACCOL[nc] : 0.0f;
        const float rowD = column_behind ? FACROW[nc] : 0.0f;
        const float layD = column_behind ? FACLAY[nc] : 0.0f;

        const double E = static_cast<double>(-Extended(Z) - B - D - F - H - S);

        const Extended divZ = w * (Extended(colZ) + rowZ) + 1;
        const Extended divB = w * (Extended(colB) + layB) + 1;
        const Extended divD = w * (Extended(rowD) + layD) + 1;
        if (divZ == 0 || divB == 0 || divD == 0) twin_fault("zero divisor of a multiplier");
        const double QZ = static_cast<double>(Z / divZ);
        const double QB = static_cast<double>(B / divB);
        const double QD = static_cast<double>(D / divD);

        const double QZcol = QZ * colZ, QZrow = QZ * rowZ, QBcol = QB * colB;
        const double QDrow = QD * rowD, QBlay = QB * layB, QDlay = QD * layD;
        const double QE =
            static_cast<double>(w * (Extended(QZcol) + QZrow + QBcol + QDrow + QBlay + QDlay) - Extended(QZ) * layZ -
                                Extended(QB) * rowB - Extended(QD) * colD + E + DIAGCOEF[n]);
        if (QE == 0.0) twin_fault("zero pivot");

        FACCOL[n] = to_real32((F - w * (Extended(QZcol) + QBcol)) / QE);
        FACROW[n] = to_real32((H - w * (Extended(QZrow) + QDrow)) / QE);
        FACLAY[n] = to_real32((S - w * (Extended(QDlay) + QBlay)) / QE);

        const double hn = h[n];
        const double Zh = layer_behind ? Z * h[nl] : 0.0;
        const double Bh = row_behind ? B * h[nr] : 0.0;
        const double Dh = column_behind ? D * h[nc] : 0.0;
        const double Gh = static_cast<double>(DIAGCOEF[n]) * static_cast<double>(to_real32(hn));
        const double Fh = column_ahead ? F * h[n + 1] : 0.0;
        const double Hh = row_ahead ? H * h[n + dir.row] : 0.0;
        const double Sh = layer_ahead ? S * h[n + dir.lay] : 0.0;
        const double RESID =
            static_cast<double>(Extended(RHS[n]) - Extended(E) * hn - Zh - Bh - Dh - Gh - Fh - Hh - Sh);

        const float changeZ = layer_behind ? DELTAH[nl] : 0.0f;
        const float changeB = row_behind ? DELTAH[nr] : 0.0f;
        const float changeD = column_behind ? DELTAH[nc] : 0.0f;
        DELTAH[n] = to_real32(
            (ACCPARM * Extended(RESID) - Extended(QZ) * changeZ - Extended(QB) * changeB - Extended(QD) * changeD) /
            QE);
      }
    }
  }
}

[[gnu::noipa]] LargestChange twin_backward_sweep(Plain& p, const SweepDirection dir) {
  double* h = p.HEADCUR.data();
  const std::int32_t* IBOUND = p.IBOUND.data();
  const float* FACCOL = p.FACCOL.data();
  const float* FACROW = p.FACROW.data();
  const float* FACLAY = p.FACLAY.data();
  float* DELTAH = p.DELTAH.data();
  const std::int32_t NCOLS = dir.NCOLS;
  LargestChange largest;

  for (std::int32_t k = dir.NLAYERS; k >= 1; --k) {
    const bool layer_ahead = k < dir.NLAYERS;
    for (std::int32_t i = dir.NROWS; i >= 1; --i) {
      const bool row_ahead = i < dir.NROWS;
      const std::int64_t first = dir.first(i, k) - 1;
      for (std::int32_t j = NCOLS; j >= 1; --j) {
        const std::int64_t n = first + j;
        if (IBOUND[n] <= 0) continue;
        Extended v = DELTAH[n];
        if (j < NCOLS) v -= static_cast<double>(FACCOL[n]) * DELTAH[n + 1];
        if (row_ahead) v -= static_cast<double>(FACROW[n]) * DELTAH[n + dir.row];
        if (layer_ahead) v -= static_cast<double>(FACLAY[n]) * DELTAH[n + dir.lay];
        const float change = to_real32(v);
        DELTAH[n] = change;
        const Extended magnitude = std::fabs(v);
        if (magnitude > largest.CHGMAX) {
          largest.CHGMAX = to_real32(magnitude);
          largest.CHGSIGNED = change;
          largest.layer = dir.layer_of(k);
          largest.row = dir.row_of(i);
          largest.column = j;
        }
        h[n] = h[n] + static_cast<double>(change);
      }
    }
  }
  return largest;
}

// SOR1's band solve over plain arrays: band(m, e) is band[(e - 1) * NBANDW + m - 1], vec(e) is
// vec[e - 1].
void twin_band_solve(float* band, float* vec, std::int32_t neq, std::int32_t NBANDW) {
  const auto A = [&](std::int32_t m, std::int32_t e) -> float& {
    return band[std::int64_t{e - 1} * NBANDW + (m - 1)];
  };
  for (std::int32_t n = 1; n <= neq - 1; ++n) {
    const float pivot = A(1, n);
    if (pivot == 0.0f) twin_fault("zero pivot of the slice");
    const Extended c = 1.0L / pivot;
    for (std::int32_t l = 1; l <= NBANDW - 1 && n + l <= neq; ++l) {
      const Extended cb = A(l + 1, n) * c;
      for (std::int32_t m = l; m <= NBANDW - 1; ++m) A(m - l + 1, n + l) = to_real32(A(m - l + 1, n + l) - cb * A(m + 1, n));
      vec[n + l - 1] = to_real32(vec[n + l - 1] - cb * vec[n - 1]);
    }
  }
  if (A(1, neq) == 0.0f) twin_fault("zero pivot of the slice");
  vec[neq - 1] = to_real32(Extended(vec[neq - 1]) / A(1, neq));
  for (std::int32_t n = neq - 1; n >= 1; --n) {
    const std::int32_t last = std::min(NBANDW - 1, neq - n);
    Extended s = 0;
    for (std::int32_t m = 1; m <= last; ++m) s += Extended(A(m + 1, n)) * vec[n + m - 1];
    vec[n - 1] = to_real32((vec[n - 1] - s) / A(1, n));
  }
}

// One SOR1 iteration over plain arrays: the slices of the rows in turn, each built, solved and
// added to the heads at once.
[[gnu::noipa]] LargestChange twin_sor_solve(Plain& p, const float ACCPARM, const std::int32_t NBANDW) {
  double* h = p.HEADCUR.data();
  const std::int32_t* IBOUND = p.IBOUND.data();
  const float* CONDROW = p.CONDROW.data();
  const float* CONDCOL = p.CONDCOL.data();
  const float* CONDVERT = p.CONDVERT.data();
  const float* DIAGCOEF = p.DIAGCOEF.data();
  const float* RHS = p.RHS.data();
  float* band = p.BANDMAT.data();
  float* vec = p.SLICEVEC.data();
  std::int32_t* eqn = p.SLICEEQN.data();  // eqn(K, J) is eqn[(J - 1) * NLAYERS + K - 1]
  const std::int32_t NCOLS = p.NCOLS, NROWS = p.NROWS, NLAYERS = p.NLAYERS;
  const std::int64_t NLAYCELLS = p.NLAYCELLS;
  const std::int64_t band_values = std::int64_t{NBANDW} * NLAYERS * NCOLS;
  LargestChange largest;

  for (std::int32_t I = 1; I <= NROWS; ++I) {
    const std::int64_t row_start = std::int64_t{I - 1} * NCOLS - 1;  // cell (J, I, 1) is row_start + J
    for (std::int64_t v = 0; v < band_values; ++v) band[v] = 0.0f;
    std::int32_t neq = 0;
    for (std::int32_t J = 1; J <= NCOLS; ++J)
      for (std::int32_t K = 1; K <= NLAYERS; ++K) {
        const std::int64_t c = row_start + J + (K - 1) * NLAYCELLS;
        eqn[(J - 1) * NLAYERS + K - 1] = IBOUND[c] > 0 ? ++neq : 0;
      }

    for (std::int32_t J = 1; J <= NCOLS; ++J)
      for (std::int32_t K = 1; K <= NLAYERS; ++K) {
        const std::int64_t c = row_start + J + (K - 1) * NLAYCELLS;
        const std::int32_t e = eqn[(J - 1) * NLAYERS + K - 1];
        if (e == 0) continue;
        double r = RHS[c], sum = 0.0;
        const auto face = [&](std::int64_t nbr, float C) {
          r = static_cast<double>(Extended(r) - Extended(h[nbr]) * C);
          sum = static_cast<double>(Extended(sum) - C);
        };
        if (J > 1) face(c - 1, CONDROW[c - 1]);
        if (J < NCOLS) face(c + 1, CONDROW[c]);
        if (I > 1) face(c - NCOLS, CONDCOL[c - NCOLS]);
        if (I < NROWS) face(c + NCOLS, CONDCOL[c]);
        if (K > 1) face(c - NLAYCELLS, CONDVERT[c - NLAYCELLS]);
        if (K < NLAYERS) face(c + NLAYCELLS, CONDVERT[c]);
        float* column = band + std::int64_t{e - 1} * NBANDW;
        if (J < NCOLS) {
          const std::int32_t e2 = eqn[J * NLAYERS + K - 1];
          if (e2 > 0) column[e2 - e] = CONDROW[c];
        }
        if (K < NLAYERS && eqn[(J - 1) * NLAYERS + K] > 0) column[1] = CONDVERT[c];
        const float G = DIAGCOEF[c];
        column[0] = to_real32(Extended(sum) + G);
        const double hc = h[c];
        const double storage = static_cast<double>(G) * static_cast<double>(to_real32(hc));
        vec[e - 1] = to_real32(Extended(r) - Extended(sum) * hc - storage);
      }

    if (neq == 1) {
      if (band[0] == 0.0f) twin_fault("zero diagonal of the slice");
      vec[0] = to_real32(Extended(vec[0]) / band[0]);
    } else if (neq >= 2) {
      twin_band_solve(band, vec, neq, NBANDW);
    }

    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      double column_max = largest.CHGMAX;
      for (std::int32_t K = 1; K <= NLAYERS; ++K) {
        const std::int64_t c = row_start + J + (K - 1) * NLAYCELLS;
        const std::int32_t e = eqn[(J - 1) * NLAYERS + K - 1];
        if (e == 0) continue;
        const double dh = static_cast<double>(vec[e - 1]) * static_cast<double>(ACCPARM);
        h[c] = h[c] + dh;
        if (std::fabs(dh) > column_max) {
          column_max = std::fabs(dh);
          largest.CHGSIGNED = to_real32(dh);
          largest.layer = K;
          largest.row = I;
          largest.column = J;
        }
      }
      largest.CHGMAX = to_real32(column_max);
    }
  }
  return largest;
}

// ---------------------------------------------------------------------------------------------
// A 7-point sweep through the work-array views passed by value, through views copied into locals,
// through views passed by reference, and over raw pointers. At every inner cell of a grid the
// sweep forms, in extended precision, 6 h - (the six neighbours' heads) from 64-bit heads and
// stores it narrowed to 32 bits, the shape of the package's cell loops: a few loads, extended
// arithmetic and a store into the work array per cell. None is analysed across its call, as a
// routine of the library called from another file is not: its views arrive as passed.

constexpr int kSweepCols = 52, kSweepRows = 29, kSweepLayers = 10;
constexpr std::int64_t kSweepCells = std::int64_t{kSweepCols} * kSweepRows * kSweepLayers;
constexpr std::int64_t kSweepInnerCells = std::int64_t{kSweepCols - 2} * (kSweepRows - 2) * (kSweepLayers - 2);

[[gnu::noipa]] void sweep_views_by_value(Grid<float> Y, Grid<double> H, Dims dims) {
  for (std::int32_t K = 2; K < dims.NLAYERS; ++K)
    for (std::int32_t I = 2; I < dims.NROWS; ++I)
      for (std::int32_t J = 2; J < dims.NCOLS; ++J)
        Y(J, I, K) = to_real32(6.0L * H(J, I, K) - H(J - 1, I, K) - H(J + 1, I, K) - H(J, I - 1, K) -
                               H(J, I + 1, K) - H(J, I, K - 1) - H(J, I, K + 1));
}

// The same with the views copied into locals first, as the package loops do.
[[gnu::noipa]] void sweep_views_in_locals(Grid<float> y, Grid<double> h, Dims dims) {
  Grid<float> Y = y;
  const Grid<double> H = h;
  for (std::int32_t K = 2; K < dims.NLAYERS; ++K)
    for (std::int32_t I = 2; I < dims.NROWS; ++I)
      for (std::int32_t J = 2; J < dims.NCOLS; ++J)
        Y(J, I, K) = to_real32(6.0L * H(J, I, K) - H(J - 1, I, K) - H(J + 1, I, K) - H(J, I - 1, K) -
                               H(J, I + 1, K) - H(J, I, K - 1) - H(J, I, K + 1));
}

[[gnu::noipa]] void sweep_views_by_reference(Grid<float>& Y, const Grid<double>& H, const Dims& dims) {
  for (std::int32_t K = 2; K < dims.NLAYERS; ++K)
    for (std::int32_t I = 2; I < dims.NROWS; ++I)
      for (std::int32_t J = 2; J < dims.NCOLS; ++J)
        Y(J, I, K) = to_real32(6.0L * H(J, I, K) - H(J - 1, I, K) - H(J + 1, I, K) - H(J, I - 1, K) -
                               H(J, I + 1, K) - H(J, I, K - 1) - H(J, I, K + 1));
}

[[gnu::noipa]] void sweep_raw(float* y, const double* h, std::int32_t NCOLS, std::int32_t NROWS,
                                 std::int32_t NLAYERS) {
  const std::int64_t row = NCOLS, lay = std::int64_t{NCOLS} * NROWS;
  for (std::int32_t K = 1; K < NLAYERS - 1; ++K)
    for (std::int32_t I = 1; I < NROWS - 1; ++I)
      for (std::int32_t J = 1; J < NCOLS - 1; ++J) {
        const std::int64_t n = K * lay + I * row + J;
        y[n] = to_real32(6.0L * h[n] - h[n - 1] - h[n + 1] - h[n - row] - h[n + row] - h[n - lay] - h[n + lay]);
      }
}

// The sweep's data: the heads and the results in a work array (heads first), and the same in
// vectors.
struct SweepState {
  WorkArray X{static_cast<std::int32_t>(3 * kSweepCells)};
  Dims dims{kSweepCols, kSweepRows, kSweepLayers};
  Grid<double> x{X.doubles(1, kSweepCells), kSweepCols, kSweepRows};
  Grid<float> y{X.reals(1 + 2 * kSweepCells, kSweepCells), kSweepCols, kSweepRows};
  std::vector<double> px;
  std::vector<float> py;
  SweepState() {
    for (std::int64_t n = 1; n <= kSweepCells; ++n) x.values().set(n, static_cast<double>((n * 7919) % 1000) * 0.01);
    px = plain_copy(x.values());
    py = plain_copy(y.values());
  }
};

// ---------------------------------------------------------------------------------------------
// The cases: each loop of the package and its twin, on one State. A loop that rewrites its own
// input restores that input first, the same copy in both.

struct LoopCase {
  const char* name;
  std::int64_t cells;  // the cells one pass visits
  std::function<void(State&)> package;
  std::function<void(State&)> twin;
  const Model* model = &kSipModel;  // whose state the case starts from
};

IterationNumbers numbers(const State& st) { return {st.s.clock.ITERNO, st.s.clock.STEPNO, st.s.clock.PERIODNO}; }

void save_layer(std::vector<float>& saved, const std::vector<float>& from, std::int32_t K, std::int64_t NLAYCELLS) {
  saved.assign(from.begin() + (K - 1) * NLAYCELLS, from.begin() + K * NLAYCELLS);
}
void restore_into(const std::vector<float>& saved, float* to) {
  std::memcpy(to, saved.data(), saved.size() * sizeof(float));
}

// A change as the change lists keep it: its signed value and cell, its magnitude from the value.
LargestChange recorded(LargestChange c) {
  c.CHGMAX = std::fabs(c.CHGSIGNED);
  return c;
}

std::vector<LoopCase> loop_cases() {
  std::vector<LoopCase> cases;
  cases.push_back({"bas1_formulate", kCells, [](State& st) { bas1_formulate(st.v.grid.DIAGCOEF, st.v.grid.RHS); },
                   [](State& st) { twin_clear(st.p); }});
  for (std::int32_t K : {1, 2}) {
    const std::int32_t KTOP = K == 2 ? 1 : 0;
    cases.push_back({K == 1 ? "bcf1_cell_transmissivity/layer1" : "bcf1_cell_transmissivity/layer2", kLayerCells,
                     [=](State& st) {
                       bcf1_cell_transmissivity(st.v.grid, st.v.bcf, st.s.BCF, K, K, KTOP, numbers(st), st.dims(),
                                                st.s.LISTUNIT);
                     },
                     [=](State& st) { twin_cell_transmissivity(st.p, K, K, KTOP, K == 2); }});
    // The conversion rewrites CONDCOL in place: the layer's transmissivities go back first.
    cases.push_back({K == 1 ? "bcf1_branch_conductance/layer1" : "bcf1_branch_conductance/layer2", kLayerCells,
                     [=](State& st) {
                       if (st.package_saved.empty())
                         save_layer(st.package_saved, plain_copy(st.v.grid.CONDCOL.values()), K, st.p.NLAYCELLS);
                       restore_into(st.package_saved, reinterpret_cast<float*>(st.v.grid.CONDCOL.layer(K).address(1)));
                       bcf1_branch_conductance(st.v.grid.CONDROW, st.v.grid.CONDCOL, st.v.bcf.ANISO, st.v.grid.DELR,
                                               st.v.grid.DELC, K, st.dims(), st.s.LISTUNIT);
                     },
                     [=](State& st) {
                       if (st.twin_saved.empty()) save_layer(st.twin_saved, st.p.CONDCOL, K, st.p.NLAYCELLS);
                       restore_into(st.twin_saved, layer_at(st.p.CONDCOL, K, st.p.NLAYCELLS));
                       twin_branch_conductance(st.p, K);
                     }});
  }
  cases.push_back({"bcf1_confined_storage/layer1", kLayerCells,
                   [](State& st) {
                     GridArrays& g = st.v.grid;
                     bcf1_confined_storage(g.DIAGCOEF.plane(1), g.RHS.plane(1), g.HEADPREV.plane(1), g.IBOUND.plane(1),
                                           st.v.bcf.STORPRI.plane(1), twin_recipdt(st), st.dims().NCOLS,
                                           st.dims().NROWS);
                   },
                   [](State& st) {
                     Plain& p = st.p;
                     twin_confined_storage(layer_at(p.DIAGCOEF, 1, p.NLAYCELLS), layer_at(p.RHS, 1, p.NLAYCELLS),
                                           layer_at(p.HEADPREV, 1, p.NLAYCELLS), layer_at(p.IBOUND, 1, p.NLAYCELLS),
                                           layer_at(p.STORPRI, 1, p.NLAYCELLS), twin_recipdt(st), p.NCOLS, p.NROWS);
                   }});
  cases.push_back({"bcf1_convertible_storage/layer2", kLayerCells,
                   [](State& st) {
                     GridArrays& g = st.v.grid;
                     bcf1_convertible_storage(g.DIAGCOEF.plane(2), g.RHS.plane(2), g.HEADPREV.plane(2),
                                              g.HEADCUR.plane(2), g.IBOUND.plane(2), st.v.bcf.STORPRI.plane(2),
                                              st.v.bcf.STORSEC.plane(1), st.v.bcf.TOP.plane(1), twin_recipdt(st),
                                              st.dims().NCOLS, st.dims().NROWS);
                   },
                   [](State& st) {
                     Plain& p = st.p;
                     twin_convertible_storage(layer_at(p.DIAGCOEF, 2, p.NLAYCELLS), layer_at(p.RHS, 2, p.NLAYCELLS),
                                              layer_at(p.HEADPREV, 2, p.NLAYCELLS), layer_at(p.HEADCUR, 2, p.NLAYCELLS),
                                              layer_at(p.IBOUND, 2, p.NLAYCELLS), layer_at(p.STORPRI, 2, p.NLAYCELLS),
                                              layer_at(p.STORSEC, 1, p.NLAYCELLS), layer_at(p.TOP, 1, p.NLAYCELLS),
                                              twin_recipdt(st), p.NCOLS, p.NROWS);
                   }});
  cases.push_back({"bcf1_limit_toward_below/layer1", kLayerCells,
                   [](State& st) {
                     GridArrays& g = st.v.grid;
                     bcf1_limit_toward_below(g.RHS.plane(1), g.IBOUND.plane(1), g.HEADCUR.plane(2), g.CONDVERT.plane(1),
                                             st.v.bcf.TOP.plane(1), st.dims().NCOLS, st.dims().NROWS);
                   },
                   [](State& st) {
                     Plain& p = st.p;
                     twin_limit_toward_below(layer_at(p.RHS, 1, p.NLAYCELLS), layer_at(p.IBOUND, 1, p.NLAYCELLS),
                                             layer_at(p.HEADCUR, 2, p.NLAYCELLS), layer_at(p.CONDVERT, 1, p.NLAYCELLS),
                                             layer_at(p.TOP, 1, p.NLAYCELLS), p.NCOLS, p.NROWS);
                   }});
  cases.push_back(
      {"bcf1_limit_from_above/layer2", kLayerCells,
       [](State& st) {
         GridArrays& g = st.v.grid;
         bcf1_limit_from_above(g.DIAGCOEF.plane(2), g.RHS.plane(2), g.HEADCUR.plane(2), g.IBOUND.plane(2),
                               g.CONDVERT.plane(1), st.v.bcf.TOP.plane(1), st.dims().NCOLS, st.dims().NROWS);
       },
       [](State& st) {
         Plain& p = st.p;
         twin_limit_from_above(layer_at(p.DIAGCOEF, 2, p.NLAYCELLS), layer_at(p.RHS, 2, p.NLAYCELLS),
                               layer_at(p.HEADCUR, 2, p.NLAYCELLS), layer_at(p.IBOUND, 2, p.NLAYCELLS),
                               layer_at(p.CONDVERT, 1, p.NLAYCELLS), layer_at(p.TOP, 1, p.NLAYCELLS), p.NCOLS, p.NROWS);
       }});
  cases.push_back({"bcf1_formulate", kCells,
                   [](State& st) {
                     const Clock& c = st.s.clock;
                     bcf1_formulate(st.v.grid, st.v.bcf, st.s.BCF, c.DELT, numbers(st), st.dims(), st.s.LISTUNIT);
                   },
                   [](State& st) { twin_formulate(st); }});
  cases.push_back({"sip1_clear_factors", kCells, [](State& st) { sip1_clear_factors(st.v.sip); },
                   [](State& st) { twin_clear_factors(st.p); }});
  for (std::int32_t ITERNO : {2, 3}) {
    // Iteration 2 takes rows and layers from the last to the first, iteration 3 from the first.
    cases.push_back(
        {ITERNO == 2 ? "sip1_forward_sweep/descending" : "sip1_forward_sweep/ascending", kCells,
         [=](State& st) {
           sip1_forward_sweep(st.v.grid, st.v.sip, st.w(), st.s.SOLVER.ACCPARM, SweepDirection(ITERNO, st.dims()),
                              st.s.LISTUNIT);
         },
         [=](State& st) { twin_forward_sweep(st.p, st.w(), st.s.SOLVER.ACCPARM, SweepDirection(ITERNO, st.dims())); }});
    // The backward sweep rewrites DELTAH: the forward sweep's result goes back first.
    cases.push_back({ITERNO == 2 ? "sip1_backward_sweep/descending" : "sip1_backward_sweep/ascending", kCells,
                     [=](State& st) {
                       if (st.package_saved.empty()) {
                         sip1_forward_sweep(st.v.grid, st.v.sip, st.w(), st.s.SOLVER.ACCPARM,
                                            SweepDirection(ITERNO, st.dims()), st.s.LISTUNIT);
                         st.package_saved = plain_copy(st.v.sip.DELTAH.values());
                       }
                       restore_into(st.package_saved, reinterpret_cast<float*>(st.v.sip.DELTAH.values().address(1)));
                       st.package_largest = sip1_backward_sweep(st.v.grid, st.v.sip, SweepDirection(ITERNO, st.dims()));
                     },
                     [=](State& st) {
                       if (st.twin_saved.empty()) {
                         twin_forward_sweep(st.p, st.w(), st.s.SOLVER.ACCPARM, SweepDirection(ITERNO, st.dims()));
                         st.twin_saved = st.p.DELTAH;
                       }
                       restore_into(st.twin_saved, st.p.DELTAH.data());
                       st.twin_largest = twin_backward_sweep(st.p, SweepDirection(ITERNO, st.dims()));
                     }});
  }
  // One whole iteration of the solver (the heads move on with every pass, alike in both).
  cases.push_back({"sip1_solve", kCells,
                   [](State& st) {
                     const Clock& c = st.s.clock;
                     sip1_solve(st.v.grid, st.v.sip, solver_change_lists(st.X, st.s.SOLVER), st.s.SIP, st.s.SOLVER,
                                {c.ITERNO, c.STEPNO, c.PERIODNO, c.NSTEPS}, st.dims(), st.s.LISTUNIT);
                   },
                   [](State& st) {
                     twin_clear_factors(st.p);
                     const SweepDirection dir(st.s.clock.ITERNO, st.dims());
                     twin_forward_sweep(st.p, st.w(), st.s.SOLVER.ACCPARM, dir);
                     twin_backward_sweep(st.p, dir);
                   }});
  // One SOR1 iteration on each SOR1 model; the change it records is compared, as the list entry
  // holds it, with the twin's.
  for (const Model* m : {&kSorSameGrid, &kSorModels[0], &kSorModels[1], &kSorModels[2]}) {
    cases.push_back({m == &kSorSameGrid ? "sor1_solve/29x52x2" : m == &kSorModels[0] ? "sor1_solve/86x52x1"
                     : m == &kSorModels[1]                       ? "sor1_solve/37x52x2"
                                                                 : "sor1_solve/24x52x3",
                     m->cells(),
                     [](State& st) {
                       const ChangeLists changes = solver_change_lists(st.X, st.s.SOLVER);
                       sor1_solve(st.v.grid, st.v.sor, changes, st.s.SOR, st.s.SOLVER, st.solve_numbers(), st.dims(),
                                  st.s.LISTUNIT);
                       const std::int32_t n = st.s.clock.ITERNO;
                       st.package_largest = recorded({0.0f, changes.MAXCHANGE(n), changes.MAXCHGLOC(1, n),
                                                      changes.MAXCHGLOC(2, n), changes.MAXCHGLOC(3, n)});
                     },
                     [](State& st) {
                       st.twin_largest = recorded(twin_sor_solve(st.p, st.s.SOLVER.ACCPARM, st.s.SOR.NBANDW));
                     },
                     m});
  }
  return cases;
}

// The sweep cases use a state of their own.
struct SweepCase {
  const char* name;
  void (*run)(SweepState&);
};
const SweepCase kSweepCases[] = {
    {"sweep7/views_by_value", [](SweepState& s) { sweep_views_by_value(s.y, s.x, s.dims); }},
    {"sweep7/views_in_locals", [](SweepState& s) { sweep_views_in_locals(s.y, s.x, s.dims); }},
    {"sweep7/views_by_reference", [](SweepState& s) { sweep_views_by_reference(s.y, s.x, s.dims); }},
    {"sweep7/raw_pointers",
     [](SweepState& s) { sweep_raw(s.py.data(), s.px.data(), kSweepCols, kSweepRows, kSweepLayers); }},
};

// ---------------------------------------------------------------------------------------------
// Checks: every loop and its twin once from the same state; every array bit-identical.

bool check_all() {
  {
    // How many cells the limits below the top take at the measured state.
    State st;
    const Layer<double> H = st.v.grid.HEADCUR.plane(2);
    const Layer<std::int32_t> IB = st.v.grid.IBOUND.plane(2);
    const Layer<float> TOP = st.v.bcf.TOP.plane(1);
    int below = 0;
    for (std::int32_t I = 1; I <= kRows; ++I)
      for (std::int32_t J = 1; J <= kCols; ++J) below += IB(J, I) > 0 && head32(H(J, I)) < TOP(J, I);
    std::printf("%-36s %d\n", "layer-2 cells with head below top", below);
  }
  bool good = true;
  for (const LoopCase& c : loop_cases()) {
    State st(*c.model);
    // Two passes each, so that a loop's effect on its own output is compared as well.
    for (int pass = 0; pass < 2; ++pass) {
      c.package(st);
      c.twin(st);
    }
    const std::string first = first_difference(st);
    std::printf("%-36s %s\n", c.name, first.empty() ? "bit-identical to its twin" : ("DIFFERS in " + first).c_str());
    good = good && first.empty();
  }
  // Each form through the views against the raw one, from a cleared result each time.
  bool sweeps = true;
  for (const SweepCase& c : kSweepCases) {
    if (std::string(c.name).find("raw") != std::string::npos) continue;
    SweepState s;
    c.run(s);
    sweep_raw(s.py.data(), s.px.data(), kSweepCols, kSweepRows, kSweepLayers);
    sweeps = sweeps && std::memcmp(s.y.values().address(1), s.py.data(), s.py.size() * sizeof(float)) == 0;
  }
  std::printf("%-36s %s\n", "sweep7", sweeps ? "views by value, in locals, by reference and raw agree" : "DIFFERS");
  return good && sweeps;
}

// ---------------------------------------------------------------------------------------------
// Timing.

void per_cell(benchmark::State& state, std::int64_t cells) {
  state.counters["per_cell"] = benchmark::Counter(
      static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Nine repetitions of each case; besides the mean and median, the least time of the nine, the
// figure least disturbed by other work on the machine.
void pinned_repetitions(benchmark::internal::Benchmark* b) {
  b->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void register_benchmarks() {
  for (const Model* m : kAllModels) {
    const std::string name = std::string("largest_flow_model_run/") + m->name;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [m](benchmark::State& state) {
                                   ModelFiles files(*m);
                                   for (auto _ : state) {
                                     if (files.run(whole_program) != 0)
                                       state.SkipWithError("the run did not end with the stop");
                                   }
                                   const RunFacts facts = listing_facts(files.listing());
                                   state.counters["x_elements"] = static_cast<double>(facts.elements);
                                   state.counters["iterations"] = static_cast<double>(facts.iterations);
                                   state.counters["per_cell_iteration"] = benchmark::Counter(
                                       static_cast<double>(facts.iterations * m->cells()),
                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
                                   if (facts.dry) state.SkipWithError("a cell went dry");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Apply(pinned_repetitions);
  }

  for (const LoopCase& c : loop_cases()) {
    for (int side = 0; side < 2; ++side) {
      const std::string name = std::string(c.name) + (side == 0 ? "/package" : "/twin");
      benchmark::RegisterBenchmark(name.c_str(),
                                   [c, side](benchmark::State& state) {
                                     State st(*c.model);
                                     const auto& run = side == 0 ? c.package : c.twin;
                                     for (auto _ : state) {
                                       run(st);
                                       benchmark::ClobberMemory();
                                     }
                                     per_cell(state, c.cells);
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->Apply(pinned_repetitions);
    }
  }
  for (const SweepCase& c : kSweepCases) {
    benchmark::RegisterBenchmark(c.name,
                                 [c](benchmark::State& state) {
                                   SweepState s;
                                   for (auto _ : state) {
                                     c.run(s);
                                     benchmark::ClobberMemory();
                                   }
                                   per_cell(state,
                                            kSweepInnerCells);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->Apply(pinned_repetitions);
  }
}

// Pins the process to the processor it runs on, so that repetitions do not migrate.
void pin_to_one_processor() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// ---------------------------------------------------------------------------------------------
// Paired timing: each loop and its twin timed in alternation, round after round, so that both
// meet the same state of the machine; the least time of each over the rounds, per cell and pass.

double seconds_of(const std::function<void()>& work, int passes) {
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int time_pairs(const std::string& filter) {
  pin_to_one_processor();
  constexpr int kRounds = 101;
  constexpr double kBlock = 1e-3;  // seconds of work in one timed block
  std::printf("%-36s %12s %12s %7s\n", "loop (ns per cell)", "package", "raw twin", "ratio");
  for (const LoopCase& c : loop_cases()) {
    if (std::string(c.name).find(filter) == std::string::npos) continue;
    State package_state(*c.model), twin_state(*c.model);
    const std::function<void()> package = [&] { c.package(package_state); };
    const std::function<void()> twin = [&] { c.twin(twin_state); };
    const int passes = std::max(1, static_cast<int>(kBlock / std::max(seconds_of(package, 1), 1e-9)));
    double best_package = 1e30, best_twin = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      best_package = std::min(best_package, seconds_of(package, passes));
      best_twin = std::min(best_twin, seconds_of(twin, passes));
    }
    const double scale = 1e9 / (static_cast<double>(passes) * static_cast<double>(c.cells));
    std::printf("%-36s %12.3f %12.3f %7.2f\n", c.name, best_package * scale, best_twin * scale,
                best_package / best_twin);
  }
  if (std::string("sweep7").find(filter) != std::string::npos || filter.empty()) {
    SweepState s;
    double best[std::size(kSweepCases)];
    std::fill(std::begin(best), std::end(best), 1e30);
    for (int round = 0; round < kRounds; ++round)
      for (std::size_t i = 0; i < std::size(kSweepCases); ++i)
        best[i] = std::min(best[i], seconds_of([&] { kSweepCases[i].run(s); }, 20));
    const double raw = best[std::size(kSweepCases) - 1];
    for (std::size_t i = 0; i < std::size(kSweepCases); ++i)
      std::printf("%-36s %12.3f %12s %7.2f\n", kSweepCases[i].name, best[i] * 1e9 / (20.0 * kSweepInnerCells), "",
                  best[i] / raw);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Instruction counts: each case alone in a process of its own under callgrind, collection
// switched on around a number of passes after a first one.

constexpr int kCountedPasses = 4;

int count_one(const std::string& name, int side) {
  for (const LoopCase& c : loop_cases()) {
    if (name != c.name) continue;
    State st(*c.model);
    const auto& run = side == 0 ? c.package : c.twin;
    run(st);
    CALLGRIND_TOGGLE_COLLECT;
    for (int pass = 0; pass < kCountedPasses; ++pass) run(st);
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
  }
  for (const SweepCase& c : kSweepCases) {
    if (name != c.name) continue;
    SweepState s;
    c.run(s);
    CALLGRIND_TOGGLE_COLLECT;
    for (int pass = 0; pass < kCountedPasses; ++pass) c.run(s);
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
  }
  return 1;
}

// The total of instructions executed ("summary:" or "totals:" line) in a callgrind output file.
double callgrind_total(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  double total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
      total = std::stod(line.substr(line.find(':') + 1));
  }
  return total;
}

// The C library clears a run of 2 KiB or more with "rep stosb", which callgrind counts once per
// byte stored; the second count sets the library's threshold for it out of reach, so that the
// clearing runs as vector stores and is counted as such.
constexpr const char* kVectorClear = "GLIBC_TUNABLES=glibc.cpu.x86_rep_stosb_threshold=4294967295 ";

int count_all(const char* self, const std::string& filter) {
  struct Job {
    std::string name;
    int side;
    std::int64_t cells;
    bool vector_clear;
    double per_cell = -1;
  };
  std::vector<Job> jobs;
  const std::int64_t sweep_cells = kSweepInnerCells;
  for (bool vector_clear : {false, true}) {
    for (const LoopCase& c : loop_cases())
      for (int side = 0; side < 2; ++side)
        if (std::string(c.name).find(filter) != std::string::npos)
          jobs.push_back({c.name, side, c.cells, vector_clear});
    for (const SweepCase& c : kSweepCases)
      if (std::string(c.name).find(filter) != std::string::npos) jobs.push_back({c.name, 0, sweep_cells, vector_clear});
  }

  const fs::path dir = fs::temp_directory_path() / ("kestrun_flow_count_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto run = [&](std::size_t index) {
    Job& job = jobs[index];
    const fs::path out = dir / ("case" + std::to_string(index) + ".out");
    const std::string command = std::string(job.vector_clear ? kVectorClear : "") +
                                "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out.string() +
                                " '" + std::string(self) + "' --count-case='" + job.name +
                                "' --side=" + std::to_string(job.side) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
      job.per_cell = callgrind_total(out) / (static_cast<double>(kCountedPasses) * static_cast<double>(job.cells));
  };
  const unsigned parallel = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  for (std::size_t next = 0; next < jobs.size();) {
    std::vector<std::thread> running;
    for (unsigned t = 0; t < parallel && next < jobs.size(); ++t) running.emplace_back(run, next++);
    for (std::thread& t : running) t.join();
  }
  fs::remove_all(dir);

  // package, twin; by default and with vector clearing
  std::map<std::string, std::array<double, 4>> figures;
  std::vector<std::string> order;
  for (const Job& j : jobs) {
    if (!figures.count(j.name)) {
      figures[j.name] = {-1, -1, -1, -1};
      order.push_back(j.name);
    }
    figures[j.name][(j.vector_clear ? 2 : 0) + j.side] = j.per_cell;
  }
  std::printf("%-36s %10s %10s %7s   %s\n", "loop", "package", "raw twin", "ratio",
              "with vector clearing: package, twin");
  bool complete = true;
  for (const std::string& name : order) {
    const std::array<double, 4>& f = figures[name];
    complete = complete && f[0] >= 0 && f[2] >= 0;
    if (f[1] >= 0)
      std::printf("%-36s %10.2f %10.2f %7.2f   %10.2f %10.2f\n", name.c_str(), f[0], f[1], f[0] / f[1], f[2], f[3]);
    else
      std::printf("%-36s %10.2f %10s %7s   %10.2f\n", name.c_str(), f[0], "", "", f[2]);
  }
  std::printf("(instructions per cell and pass, %d passes counted)\n", kCountedPasses);
  return complete ? 0 : 1;
}

}  // namespace

// Each model's elements of X in use and its iterations over the whole run, from its listing.
int list_models() {
  std::printf("%-14s %8s %12s %11s\n", "model", "cells", "X elements", "iterations");
  for (const Model* m : kAllModels) {
    ModelFiles files(*m);
    const int status = files.run(whole_program);
    const RunFacts facts = listing_facts(files.listing());
    std::printf("%-14s %8lld %12ld %11ld%s\n", m->name, static_cast<long long>(m->cells()), facts.elements,
                facts.iterations, status != 0 ? "  (did not end with the stop)" : facts.dry ? "  (a cell went dry)" : "");
  }
  return 0;
}

int main(int argc, char** argv) {
  std::string count_case;
  int side = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") return check_all() ? 0 : 1;
    if (arg == "--listing" || arg.rfind("--listing=", 0) == 0) {
      const std::string wanted = arg == "--listing" ? kSipModel.name : arg.substr(10);
      for (const Model* m : kAllModels) {
        if (wanted != m->name) continue;
        ModelFiles files(*m);
        const int status = files.run(whole_program);
        std::fputs(files.listing().c_str(), stdout);
        return status;
      }
      std::fprintf(stderr, "no model %s\n", wanted.c_str());
      return 1;
    }
    if (arg == "--models") return list_models();
    if (arg == "--pairs") return time_pairs("");
    if (arg.rfind("--pairs=", 0) == 0) return time_pairs(arg.substr(8));
    if (arg == "--count") return count_all(argv[0], "");
    if (arg.rfind("--count=", 0) == 0) return count_all(argv[0], arg.substr(8));
    if (arg.rfind("--count-case=", 0) == 0) count_case = arg.substr(13);
    if (arg.rfind("--side=", 0) == 0) side = std::stoi(arg.substr(7));
  }
  if (!count_case.empty()) return count_one(count_case, side);

  if (!check_all()) return 1;
  pin_to_one_processor();
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
