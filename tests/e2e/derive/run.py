"""A reference run of one model: the basic package, the block-centered flow package and the
strongly implicit procedure, written as the routines of the program are described, cell loop by
cell loop, with every rounding point explicit (reals.py) and every listing line produced by its
format (edit.py).  It writes the model's input files from a Python description and returns the
listing and the save files that the run must produce.

Model description (a dict, see models.py):
  title (two lines), nlay, nrow, ncol, nper, itmuni, iunit {element: unit}, sepbuff, savestart,
  ibound [per layer: IntArr], hnoflo (text), strt [per layer: RealArr],
  periods [(perlen, nstp, tsmult) as texts],
  bcf: steady, cbc, laycon [codes], aniso, delr, delc (RealArr),
       layers [per layer: {'sf1','tran','hy','bot','vcont','sf2','top'}: RealArr]
  sip: mxiter, nparm, accl, hclose, ipcalc, wseed, iprsip (texts where read as reals)
  oc: None, or {'head': (ihedfm, iddnfm, ihedun, iddnun), 'steps': [(incode, ihddfl, ibudfl,
      icbcfl, [flags per record])]}
  files: {unit: file name} for the units that the run writes or reads, in argument order.
"""
from fractions import Fraction

import edit
import stress
import unformatted as unf
from reals import F, r32, r64, rx, x32, x64, read32, power, product_zero
import sor1

HDRY = r32(F(10) ** 30)
HREMOVED = r32(F('888.88'))
PISQ = r32(F('9.869604'))


class SipStop(Exception):
    pass


# ---------------------------------------------------------------- input description
class RealArr:
    """A real array: a constant (cnst), or text rows read from the package's own unit."""

    def __init__(self, cnst=None, rows=None, iprn=-1, width=10):
        self.cnst, self.rows, self.iprn, self.width = cnst, rows, iprn, width


class IntArr:
    def __init__(self, cnst=None, rows=None, iprn=-1, width=3):
        self.cnst, self.rows, self.iprn, self.width = cnst, rows, iprn, width


def i10(v):
    return str(v).rjust(10)


def title24(s):
    assert len(s) == 24
    return [s[0:4], s[4:8], s[8:12], s[12:16], s[16:20], s[20:24]]


def words(s):
    return [s[i:i + 4] for i in range(0, len(s), 4)]


class Run:
    def __init__(self, m, sip_mode='x'):
        self.m = m
        self.sx = rx if sip_mode == 'x' else r64      # width of the solver's intermediate results
        self.lst = []
        self.inputs = {}                                # file name -> text being written
        self.saves = {}                                 # unit -> SaveFile
        self.status = 0

    # ------------------------------------------------------------ listing
    def w(self, fmt, *items):
        self.lst.extend(edit.write(fmt, *items))

    def listing(self):
        return ''.join(r + '\r\n' for r in self.lst).encode('ascii')

    # ------------------------------------------------------------ input text
    def put(self, name, line):
        self.inputs.setdefault(name, []).append(line)

    def input_files(self):
        return {n: ''.join(l + '\r\n' for l in lines).encode('ascii') for n, lines in self.inputs.items()}

    # ------------------------------------------------------------ array readers
    def read_real_2d(self, fname, unit, arr, title, k):
        nr, nc = self.m['nrow'], self.m['ncol']
        t = title24(title)
        if arr.rows is None:
            self.put(fname, i10(0) + arr.cnst.rjust(10) + ' ' * 20 + i10(arr.iprn))
            v = read32(arr.cnst)
            self.w("('0',52X,6A4,' =',G15.7,' FOR LAYER',I3)", *t, v, k)
            return {(j, i): v for i in range(1, nr + 1) for j in range(1, nc + 1)}
        fmt = ('(%dF%d.0)' % (nc, arr.width)).ljust(20)
        self.put(fname, i10(unit) + '1.0'.rjust(10) + fmt + i10(arr.iprn))
        self.w("('0',/,/,/,30X,6A4,' FOR LAYER',I3,' WILL BE READ ON UNIT',I3,' USING FORMAT: ',A20,/,30X,96('-'))",
               *t, k, unit, fmt)
        a = {}
        for i in range(1, nr + 1):
            self.put(fname, ''.join(s.rjust(arr.width) for s in arr.rows[i - 1]))
            for j in range(1, nc + 1):
                a[j, i] = r32(F(1) * read32(arr.rows[i - 1][j - 1]))
        if arr.iprn >= 0:
            self.print_wrapped([[a[j, i] for j in range(1, nc + 1)] for i in range(1, nr + 1)],
                               None, 0, 0, 0, arr.iprn)
        return a

    def read_int_2d(self, fname, unit, arr, title, k):
        nr, nc = self.m['nrow'], self.m['ncol']
        t = title24(title)
        if arr.rows is None:
            self.put(fname, i10(0) + i10(arr.cnst) + ' ' * 20 + i10(arr.iprn))
            self.w("('0',52X,6A4,' =',I15,' FOR LAYER',I3)", *t, arr.cnst, k)
            return {(j, i): arr.cnst for i in range(1, nr + 1) for j in range(1, nc + 1)}
        assert arr.iprn < 0
        fmt = ('(%dI%d)' % (nc, arr.width)).ljust(20)
        self.put(fname, i10(unit) + i10(1) + fmt + i10(arr.iprn))
        self.w("('0',/,/,/,30X,6A4,' FOR LAYER',I3,' WILL BE READ ON UNIT',I3,' USING FORMAT: ',A20,/,30X,96('-'))",
               *t, k, unit, fmt)
        a = {}
        for i in range(1, nr + 1):
            self.put(fname, ''.join(str(s).rjust(arr.width) for s in arr.rows[i - 1]))
            for j in range(1, nc + 1):
                a[j, i] = arr.rows[i - 1][j - 1]
        return a

    def read_real_1d(self, fname, unit, arr, title, n):
        t = title24(title)
        if arr.rows is None:
            self.put(fname, i10(0) + arr.cnst.rjust(10) + ' ' * 20 + i10(arr.iprn))
            v = read32(arr.cnst)
            self.w("('0',52X,6A4,' =',G15.7)", *t, v)
            return {i: v for i in range(1, n + 1)}
        fmt = ('(%dF%d.0)' % (n, arr.width)).ljust(20)
        self.put(fname, i10(unit) + '1.0'.rjust(10) + fmt + i10(arr.iprn))
        self.w("('0',/,/,/,30X,6A4,' WILL BE READ ON UNIT',I3,' USING FORMAT: ',A20,/,30X,79('-'),/)",
               *t, unit, fmt)
        self.put(fname, ''.join(s.rjust(arr.width) for s in arr.rows))
        a = {i: r32(read32(arr.rows[i - 1])) for i in range(1, n + 1)}
        if arr.iprn >= 0:
            self.w("((1X,1P,G12.5,9(1X,G12.5)))", *[a[i] for i in range(1, n + 1)])
        return a

    # ------------------------------------------------------------ printers
    LAYOUTS = {12: ("('0',I3,2X,1P,G11.4,9(1X,G11.4),/,(5X,10(1X,G11.4)))", 10, 12, 0),
               1: ("('0',I3,2X,1P,G10.3,10(1X,G10.3),/,(5X,11(1X,G10.3)))", 11, 11, 0),
               2: ("('0',I3,2X,1P,G13.6,8(1X,G13.6),/,(5X,9(1X,G13.6)))", 9, 14, 0),
               5: ("('0',I3,1X,15(1X,F7.3),/,(5X,15(1X,F7.3)))", 15, 8, 3)}

    def column_numbers(self, first, last, lead, perline, width):
        self.w("(1X)")
        n = last - first + 1
        length = min(n, perline) * width + lead
        if length <= 130:
            for line in range((n - 1) // perline + 1):
                cells = [' '] * 131
                p = lead
                for j in range(first + line * perline, min(first + (line + 1) * perline - 1, last) + 1):
                    p += width
                    cells[p] = str(j % 10)
                    if j >= 10:
                        cells[p - 1] = str((j // 10) % 10)
                    if j >= 100:
                        cells[p - 2] = str(j // 100)
                self.w("(1X,130A1)", *cells[1:p + 1])
        self.w("(1X,130A1)", *(['.'] * min(length + 5, 130)))

    def print_wrapped(self, rows, label, kstp, kper, layer, code):
        if not 1 <= code <= 12:
            code = 12
        fmt, perline, width, lead = self.LAYOUTS[code]
        if layer > 0:
            self.w("('1',10X,4A4,' IN LAYER',I3,' AT END OF TIME STEP',I3,' IN STRESS PERIOD',I3,/,11X,71('-'))",
                   *words(label), layer, kstp, kper)
        self.column_numbers(1, len(rows[0]), lead, perline, width)
        for i, row in enumerate(rows, 1):
            self.w(fmt, i, *row)

    # ------------------------------------------------------------ cell helpers
    def cells(self):
        m = self.m
        for k in range(1, m['nlay'] + 1):
            for i in range(1, m['nrow'] + 1):
                for j in range(1, m['ncol'] + 1):
                    yield j, i, k

    def layer_cells(self):
        m = self.m
        for i in range(1, m['nrow'] + 1):
            for j in range(1, m['ncol'] + 1):
                yield j, i

    # ------------------------------------------------------------ the run
    def run(self):
        try:
            self.main()
        except SipStop:
            pass
        return self

    def stop(self):
        raise SipStop()

    def main(self):
        m = self.m
        self.xsize = 50000
        self.bas1_define()
        self.bas1_allocate()
        if self.on(1):
            self.bcf1_allocate()
        stress.allocate(self)
        if self.on(9):
            self.sip1_allocate()
        if self.on(11):
            sor1.allocate(self)
        if self.xnext - 1 > self.xsize:
            self.stop()
        self.bas1_read_prepare()
        if self.on(1):
            self.bcf1_read_prepare()
        if self.on(9):
            self.sip1_read_prepare()
        if self.on(11):
            sor1.read_prepare(self)
        self.budvals = [[F(0)] * 4 for _ in range(21)]
        self.budnames = [None] * 21
        self.simtime = F(0)
        self.itermax = self.itermax if self.on(9) or self.on(11) else 0
        for kper in range(1, m['nper'] + 1):
            self.kper = kper
            self.bas1_stress()
            stress.read_prepare(self)
            for kstp in range(1, self.nstp + 1):
                self.kstp = kstp
                self.bas1_advance()
                self.convflag = getattr(self, 'convflag', 0)
                for kiter in range(1, self.itermax + 1):
                    self.kiter = kiter
                    self.bas1_formulate()
                    if self.on(1):
                        self.bcf1_formulate()
                    stress.formulate(self)
                    if self.on(9):
                        self.sip1_solve()
                    if self.on(11):
                        sor1.solve(self)
                    if self.convflag == 1:
                        break
                self.bas1_output_control()
                self.budnext = 1
                if self.on(1):
                    self.bcf1_budget()
                stress.budget(self)
                self.bas1_output()
                if self.convflag == 0:
                    self.stop()
        self.stop()

    def on(self, element):
        return self.m['iunit'].get(element, 0) > 0

    # ------------------------------------------------------------ basic package
    def bas1_define(self):
        m = self.m
        self.w("('1',20X,'BRELLOX TOLVARIX')")
        t1, t2 = m['title']
        self.put('basic.dat', t1)
        self.put('basic.dat', t2)
        self.title = words(t1[:80].ljust(80) + t2[:48].ljust(48))
        self.w("('0',32A4)", *self.title)
        self.put('basic.dat', ''.join(i10(v) for v in (m['nlay'], m['nrow'], m['ncol'], m['nper'], m['itmuni'])))
        self.w("(1X,I4,' LAYERS',I10,' ROWS',I10,' COLUMNS')", m['nlay'], m['nrow'], m['ncol'])
        self.w("(1X,I3,' STRESS PERIOD(S) IN SIMULATION')", m['nper'])
        self.itmuni = m['itmuni'] if 0 <= m['itmuni'] <= 5 else 0
        self.w(["(1X,'MODEL TIME UNITS ARE UNDEFINED')", "(1X,'MODEL TIME UNIT IS SECONDS')",
                "(1X,'MODEL TIME UNIT IS MINUTES')", "(1X,'MODEL TIME UNIT IS HOURS')",
                "(1X,'MODEL TIME UNIT IS DAYS')", "(1X,'MODEL TIME UNIT IS YEARS')"][self.itmuni])
        iunit = [m['iunit'].get(e, 0) for e in range(1, 25)]
        self.put('basic.dat', ''.join(str(u).rjust(3) for u in iunit))
        self.w("('0','I/O UNITS:',/,1X,'ELEMENT OF IUNIT:',24I3,/,1X,'        I/O UNIT:',24I3)",
               *range(1, 25), *iunit)
        self.xnext = 1
        self.ncells = m['ncol'] * m['nrow'] * m['nlay']

    def bas1_allocate(self):
        m = self.m
        self.w("('0','BAS1 -- BASIC MODEL PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)", 1)
        self.put('basic.dat', i10(m['sepbuff']) + i10(m['savestart']))
        if m['sepbuff'] == 0:
            self.w("(1X,'ARRAYS RHS AND BUFF WILL SHARE MEMORY.')")
        if m['savestart'] != 0:
            self.w("(1X,'START HEAD WILL BE SAVED')")
        else:
            self.w("(1X,'START HEAD WILL NOT BE SAVED',' -- DRAWDOWN CANNOT BE CALCULATED')")
        n = self.ncells
        used = 2 * n + n + n + n + n + m['ncol'] * m['nrow'] * (m['nlay'] - 1) + n + n + m['ncol'] + m['nrow'] + 4 * m['nlay']
        if m['sepbuff'] != 0:
            used += n
        if m['savestart'] != 0:
            used += n
        self.report_use(used, "(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY BAS')")

    def report_use(self, used, fmt, warning="(1X,'   ***X ARRAY MUST BE DIMENSIONED LARGER***')"):
        self.xnext += used
        self.w(fmt, used)
        self.w("(1X,I6,' ELEMENTS OF X ARRAY USED OUT OF',I7)", self.xnext - 1, self.xsize)
        if self.xnext - 1 > self.xsize:
            self.w(warning)

    def bas1_read_prepare(self):
        m = self.m
        self.w("('1',32A4)", *self.title)
        self.ibound = {}
        for k in range(1, m['nlay'] + 1):
            a = self.read_int_2d('basic.dat', 1, m['ibound'][k - 1], "          BOUNDARY ARRAY", k)
            for (j, i), v in a.items():
                self.ibound[j, i, k] = v
        self.put('basic.dat', m['hnoflo'].rjust(10))
        self.hnoflo = read32(m['hnoflo'])
        self.w("('0','AQUIFER HEAD WILL BE SET TO ',1P,G11.5,' AT ALL NO-FLOW NODES (IBOUND=0).')", self.hnoflo)
        self.hold = {}
        for k in range(1, m['nlay'] + 1):
            a = self.read_real_2d('basic.dat', 1, m['strt'][k - 1], "            INITIAL HEAD", k)
            for (j, i), v in a.items():
                self.hold[j, i, k] = v
        self.hnew = {c: (self.hnoflo if self.ibound[c] == 0 else self.hold[c]) for c in self.cells()}
        if m['savestart'] != 0:
            self.strt = dict(self.hold)
        self.bas1_output_control_setup()

    def bas1_output_control_setup(self):
        m = self.m
        nl = m['nlay']
        if self.on(12):
            oc = m['oc']
            self.oc_steps = list(oc['steps'])
            self.ihedfm, self.iddnfm, self.ihedun, self.iddnun = oc['head']
            self.put('oc.dat', ''.join(i10(v) for v in oc['head']))
            self.w("('0','HEAD PRINT FORMAT IS FORMAT NUMBER',I4,'    DRAWDOWN PRINT FORMAT IS FORMAT NUMBER',I4)",
                   self.ihedfm, self.iddnfm)
            self.w("('0','HEADS WILL BE SAVED ON UNIT',I3,'    DRAWDOWNS WILL BE SAVED ON UNIT',I3)",
                   self.ihedun, self.iddnun)
            self.w("('0','OUTPUT CONTROL IS SPECIFIED EVERY TIME STEP')")
            self.ioflg = {(k, c): 0 for k in range(1, nl + 1) for c in range(1, 5)}
        else:
            self.w("('0','DEFAULT OUTPUT CONTROL -- THE FOLLOWING OUTPUT',' COMES AT THE END OF EACH STRESS PERIOD:')")
            self.w("(1X,'TOTAL VOLUMETRIC BUDGET')")
            self.w("(1X,10X,'HEAD')")
            if m['savestart'] != 0:
                self.w("(1X,10X,'DRAWDOWN')")
            self.ihedfm = self.iddnfm = self.ihedun = self.iddnun = 0
            self.ioflg = {}
            for k in range(1, nl + 1):
                self.ioflg[k, 1] = 1
                self.ioflg[k, 2] = 1 if m['savestart'] != 0 else 0
                self.ioflg[k, 3] = self.ioflg[k, 4] = 0

    def bas1_stress(self):
        m = self.m
        perlen, nstp, tsmult = m['periods'][self.kper - 1]
        self.put('basic.dat', perlen.rjust(10) + i10(nstp) + tsmult.rjust(10))
        self.perlen, self.nstp, self.tsmult = read32(perlen), nstp, read32(tsmult)
        if self.tsmult == 1:
            self.delt = r32(self.perlen / nstp)
        else:
            self.delt = r32(self.perlen * (1 - self.tsmult) / (1 - self.tsmult ** nstp))
        self.w("('1',51X,'STRESS PERIOD NO.',I4,', LENGTH =',G15.7,/,52X,46('-'),/,/,52X,'NUMBER OF TIME STEPS =',I6,/,/,53X,'MULTIPLIER FOR DELT =',F10.3,/,/,50X,'INITIAL TIME STEP SIZE =',G15.7)",
               self.kper, self.perlen, self.nstp, self.tsmult, self.delt)
        self.pertim = F(0)

    def bas1_advance(self):
        if self.kstp != 1:
            self.delt = r32(self.tsmult * self.delt)
        self.simtime = r32(self.simtime + self.delt)
        self.pertim = r32(self.pertim + self.delt)
        self.hold = {c: r32(self.hnew[c]) for c in self.cells()}

    def bas1_formulate(self):
        self.hcof = {c: F(0) for c in self.cells()}
        self.rhs = {c: F(0) for c in self.cells()}

    def bas1_output_control(self):
        m = self.m
        if not self.on(12):
            flag = 1 if (self.convflag == 0 or self.kstp == self.nstp) else 0
            self.ihddfl = self.ibudfl = flag
            self.icbcfl = 0
            return
        incode, ihddfl, ibudfl, icbcfl, flags = self.oc_steps.pop(0)
        self.put('oc.dat', ''.join(i10(v) for v in (incode, ihddfl, ibudfl, icbcfl)))
        self.ihddfl, self.ibudfl, self.icbcfl = ihddfl, ibudfl, icbcfl
        self.w("('0','HEAD/DRAWDOWN PRINTOUT FLAG =',I2,5X,'TOTAL BUDGET PRINTOUT FLAG =',I2,5X,'CELL-BY-CELL FLOW TERM FLAG =',I2)",
               ihddfl, ibudfl, icbcfl)
        if incode < 0:
            self.w("(' ','REUSING PREVIOUS VALUES OF IOFLG')")
        elif incode == 0:
            self.put('oc.dat', ''.join(i10(v) for v in flags[0]))
            for k in range(1, m['nlay'] + 1):
                for c in range(1, 5):
                    self.ioflg[k, c] = flags[0][c - 1]
            self.w("('0','OUTPUT FLAGS FOR ALL LAYERS ARE THE SAME:',/,1X,'  HEAD    DRAWDOWN  HEAD  DRAWDOWN',/,1X,'PRINTOUT  PRINTOUT  SAVE    SAVE',/,1X,34('-'),/,1X,I5,I10,I8,I8)",
                   *flags[0])
        else:
            for k in range(1, m['nlay'] + 1):
                self.put('oc.dat', ''.join(i10(v) for v in flags[k - 1]))
                for c in range(1, 5):
                    self.ioflg[k, c] = flags[k - 1][c - 1]
            self.w("('0','OUTPUT FLAGS FOR EACH LAYER:',/,1X,'         HEAD    DRAWDOWN  HEAD  DRAWDOWN',/,1X,'LAYER  PRINTOUT  PRINTOUT  SAVE    SAVE',/,1X,41('-'))")
            for k in range(1, m['nlay'] + 1):
                self.w("(1X,I4,I8,I10,I8,I8)", k, *flags[k - 1])
        if self.convflag == 0 or self.kstp == self.nstp:
            self.ibudfl = 1

    def save_unit(self, unit):
        return self.saves.setdefault(unit, unf.SaveFile())

    def save_layer(self, values, label, layer, unit):
        m = self.m
        f = self.save_unit(unit)
        f.write(unf.i32(self.kstp) + unf.i32(self.kper) + unf.reals([self.pertim, self.simtime]) +
                unf.text(label) + unf.i32(m['ncol']) + unf.i32(m['nrow']) + unf.i32(layer))
        f.write(unf.reals(values))

    def save_budget(self, label, buff, unit=None):
        m = self.m
        unit = self.bcfcbu if unit is None else unit
        self.w("(1X,'\"',4A4,'\" BUDGET VALUES WILL BE SAVED ON UNIT',I3,' AT END OF TIME STEP',I3,', STRESS PERIOD',I3)",
               *words(label), unit, self.kstp, self.kper)
        f = self.save_unit(unit)
        f.write(unf.i32(self.kstp) + unf.i32(self.kper) + unf.text(label) +
                unf.i32(m['ncol']) + unf.i32(m['nrow']) + unf.i32(m['nlay']))
        f.write(unf.reals([buff[c] for c in self.cells()]))

    def bas1_output(self):
        m = self.m
        printed = 0
        if self.convflag == 0:
            self.w("('0',10X,'****FAILED TO CONVERGE IN TIME STEP',I3,' OF STRESS PERIOD',I3,'****')", self.kstp, self.kper)
        if self.ihddfl != 0:
            printed |= self.bas1_head_output()
            printed |= self.bas1_drawdown_output()
        if self.ibudfl != 0:
            self.bas1_budget_table()
            printed = 1
        if printed:
            self.bas1_time_summary()
            self.w("('1')")

    def layer_rows(self, values, k):
        m = self.m
        return [[values[j, i, k] for j in range(1, m['ncol'] + 1)] for i in range(1, m['nrow'] + 1)]

    def bas1_head_output(self):
        m = self.m
        printed = 0
        h32 = {c: r32(v) for c, v in self.hnew.items()}
        for k in range(1, m['nlay'] + 1):
            if self.ioflg[k, 1] != 0:
                printed = 1
                assert self.ihedfm >= 0
                self.print_wrapped(self.layer_rows(h32, k), "            HEAD", self.kstp, self.kper, k, self.ihedfm)
        if self.ihedun > 0:
            announced = False
            for k in range(1, m['nlay'] + 1):
                if self.ioflg[k, 3] > 0:
                    if not announced:
                        self.w("('0','HEAD WILL BE SAVED ON UNIT',I3,' AT END OF TIME STEP',I3,', STRESS PERIOD',I3)",
                               self.ihedun, self.kstp, self.kper)
                        announced = True
                    self.save_layer([h32[j, i, k] for i in range(1, m['nrow'] + 1) for j in range(1, m['ncol'] + 1)],
                                    "            HEAD", k, self.ihedun)
        return printed

    def bas1_drawdown_output(self):
        m = self.m
        printed = 0
        dd = {}
        for k in range(1, m['nlay'] + 1):
            if self.ioflg[k, 2] == 0 and self.ioflg[k, 4] == 0:
                continue
            if m['savestart'] == 0:
                self.w("('0','CANNOT CALCULATE DRAWDOWN BECAUSE START',' HEADS WERE NOT SAVED')")
                self.stop()
            count, s, ss = 0, F(0), F(0)
            for j, i in self.layer_cells():
                h = r32(self.hnew[j, i, k])
                dd[j, i, k] = h
                if self.ibound[j, i, k] != 0:
                    dd[j, i, k] = r32(self.strt[j, i, k] - h)
                if self.ibound[j, i, k] > 0:
                    d = dd[j, i, k]
                    count += 1
                    s = r32(s + d)
                    ss = r32(ss + d * d)
            avg = x32(s / count)
            rms = r32(power(rx(ss / count), F(1, 2)))
            self.w("(/,5X,'ERROR MEASURES ON COMPARISON OF','\"OBSERVED\" (INITIAL) AND MODELED HEADS',/,5X,'LAYER',I3,3X,'AVERAGE NODAL DIFF',F10.5,3X,'RMS NODAL DIFF',F10.5)",
                   k, avg, rms)
        for k in range(1, m['nlay'] + 1):
            if self.ioflg[k, 2] != 0:
                self.print_wrapped(self.layer_rows(dd, k), "        DRAWDOWN", self.kstp, self.kper, k, self.iddnfm)
                printed = 1
        assert self.iddnun <= 0
        return printed

    def bas1_budget_table(self):
        n = self.budnext - 1
        if n <= 0:
            return
        tin = tout = vin = vout = F(0)
        for l in range(1, n + 1):
            v = self.budvals[l]
            tin = r32(tin + v[2])
            tout = r32(tout + v[3])
            vin = r32(vin + v[0])
            vout = r32(vout + v[1])
        self.w("('0',/,/,/,30X,'VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF',' TIME STEP',I3,' IN STRESS PERIOD',I3,/,30X,77('-'))",
               self.kstp, self.kper)
        self.w("('0',19X,'CUMULATIVE VOLUMES',6X,'L**3',37X,'RATES FOR THIS TIME STEP',6X,'L**3/T',/,20X,18('-'),47X,24('-'),/,/,26X,'IN:',68X,'IN:',/,26X,'---',68X,'---')")
        for l in range(1, n + 1):
            self.w("(1X,18X,4A4,' =',G14.5,39X,4A4,' =',G14.5)", *words(self.budnames[l]), self.budvals[l][0],
                   *words(self.budnames[l]), self.budvals[l][2])
        self.w("('0',26X,'TOTAL IN =',G14.5,47X,'TOTAL IN =',G14.5)", vin, tin)
        self.w("('0',24X,'OUT:',67X,'OUT:',/,25X,4('-'),67X,4('-'))")
        for l in range(1, n + 1):
            self.w("(1X,18X,4A4,' =',G14.5,39X,4A4,' =',G14.5)", *words(self.budnames[l]), self.budvals[l][1],
                   *words(self.budnames[l]), self.budvals[l][3])
        self.w("('0',25X,'TOTAL OUT =',G14.5,46X,'TOTAL OUT =',G14.5)", vout, tout)

        def diff(a, b):
            d = rx(a - b)
            pct = x32(rx(d * 100) / rx(rx(a + b) / 2))
            return r32(d), pct
        dv, pv = diff(vin, vout)
        dr, pr = diff(tin, tout)
        self.w("('0',26X,'IN - OUT =',G14.5,47X,'IN - OUT =',G14.5)", dv, dr)
        self.w("('0',15X,'PERCENT DISCREPANCY =',F20.2,30X,'PERCENT DISCREPANCY =',F20.2,/,/,/)", pv, pr)

    def bas1_time_summary(self):
        self.w("('0',/,/,/,10X,'TIME SUMMARY AT END OF TIME STEP',I3,' IN STRESS PERIOD',I3)", self.kstp, self.kper)
        factor = [0, 1, 60, 3600, 86400, 31557600][self.itmuni]
        if factor == 0:
            self.w("(21X,'     TIME STEP LENGTH =',G15.6,/,21X,'   STRESS PERIOD TIME =',G15.6,/,21X,'TOTAL SIMULATION TIME =',G15.6)",
                   self.delt, self.pertim, self.simtime)
            return
        self.w("(27X,'    SECONDS        MINUTES         HOURS',10X,'DAYS           YEARS',/,27X,75('-'))")
        for text, value in (('     TIME STEP LENGTH', self.delt), ('   STRESS PERIOD TIME', self.pertim),
                            ('TOTAL SIMULATION TIME', self.simtime)):
            sec = x32(value * factor)
            mn = rx(sec / 60)
            hr = rx(mn / 60)
            dy = rx(hr / 24)
            yr = rx(dy / F('365.25'))
            self.w("(1X,'" + text + "',5X,5G15.6)", sec, r32(mn), r32(hr), r32(dy), r32(yr))

    # ------------------------------------------------------------ block-centered flow
    def bcf1_allocate(self):
        m, b = self.m, self.m['bcf']
        unit = m['iunit'][1]
        self.w("('0','BCF1 -- BLOCK-CENTERED FLOW PACKAGE, VERSION 1',', 12/08/83',' INPUT READ FROM UNIT',I3)", unit)
        self.put('bcf.dat', i10(b['steady']) + i10(b['cbc']))
        self.steady, self.bcfcbu = b['steady'], b['cbc']
        self.w("(1X,'TRANSIENT SIMULATION')" if self.steady == 0 else "(1X,'STEADY-STATE SIMULATION')")
        if self.bcfcbu > 0:
            self.w("(1X,'CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT',I3)", self.bcfcbu)
        elif self.bcfcbu < 0:
            self.w("(1X,'CONSTANT HEAD CELL-BY-CELL FLOWS WILL BE PRINTED')")
        nl = m['nlay']
        if nl > 80:
            self.w("('0','YOU HAVE SPECIFIED MORE THAN 80 MODEL LAYERS',/,1X,'SPACE IS RESERVED FOR A MAXIMUM OF 80 LAYERS IN ARRAY LAYCON')")
            self.stop()
        codes = b['laycon']
        for start in range(0, nl, 40):
            self.put('bcf.dat', ''.join(str(c).rjust(2) for c in codes[start:start + 40]))
        self.laycon = {k: codes[k - 1] for k in range(1, nl + 1)}
        self.w("(1X,5X,'LAYER  AQUIFER TYPE',/,1X,5X,19('-'))")
        nbot = ntop = 0
        for k in range(1, nl + 1):
            self.w("(1X,I9,I10)", k, self.laycon[k])
            if self.laycon[k] == 1 and k != 1:
                self.w("('0','AQUIFER TYPE 1 IS ONLY ALLOWED IN TOP LAYER')")
                self.stop()
            if self.laycon[k] in (1, 3):
                nbot += 1
            if self.laycon[k] in (2, 3):
                ntop += 1
        nlc = m['ncol'] * m['nrow']
        used = nl + 2 * nlc * nbot + nlc * ntop     # ANISO, BOTTOM, HYDCOND, TOP
        if self.steady == 0:
            used += nlc * nl + nlc * ntop            # STORPRI, STORSEC
        self.report_use(used, "(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY BCF')")

    def bcf1_read_prepare(self):
        m, b = self.m, self.m['bcf']
        u = m['iunit'][1]
        f = 'bcf.dat'
        self.aniso = self.read_real_1d(f, u, b['aniso'], "COLUMN TO ROW ANISOTROPY", m['nlay'])
        self.delr = self.read_real_1d(f, u, b['delr'], "                    DELR", m['ncol'])
        self.delc = self.read_real_1d(f, u, b['delc'], "                    DELC", m['nrow'])
        self.sf1, self.sf2, self.hy, self.bot, self.top = {}, {}, {}, {}, {}
        self.cc, self.cr, self.cv = {}, {}, {}
        kb = kt = 0
        for k in range(1, m['nlay'] + 1):
            lay = b['layers'][k - 1]
            t = self.laycon[k]
            if t in (1, 3):
                kb += 1
            if t in (2, 3):
                kt += 1

            def into(target, kk, arr, title):
                for (j, i), v in self.read_real_2d(f, u, arr, title, k).items():
                    target[j, i, kk] = v
            if self.steady == 0:
                into(self.sf1, k, lay['sf1'], "    PRIMARY STORAGE COEF")
            if t in (1, 3):
                into(self.hy, kb, lay['hy'], "   HYD. COND. ALONG ROWS")
                into(self.bot, kb, lay['bot'], "                  BOTTOM")
            else:
                into(self.cc, k, lay['tran'], "    TRANSMIS. ALONG ROWS")
            if k != m['nlay']:
                into(self.cv, k, lay['vcont'], "VERT HYD COND /THICKNESS")
            if t in (2, 3):
                if self.steady == 0:
                    into(self.sf2, kt, lay['sf2'], "  SECONDARY STORAGE COEF")
                into(self.top, kt, lay['top'], "                     TOP")
        for c in self.cells():
            self.cc.setdefault(c, F(0))
            self.cr[c] = F(0)
        self.bcf1_prepare_cells()

    def ordinals(self, k):
        """KBOT and KTOP of layer k (the layers of type 1 or 3, and of type 2 or 3, among 1..k)."""
        kb = sum(1 for l in range(1, k + 1) if self.laycon[l] in (1, 3))
        kt = sum(1 for l in range(1, k + 1) if self.laycon[l] in (2, 3))
        return kb, kt

    def bcf1_prepare_cells(self):
        m = self.m
        nl = m['nlay']
        for j, i, k in self.cells():
            kb, kt = self.ordinals(k)
            if self.ibound[j, i, k] == 0:
                if k < nl:
                    self.cv[j, i, k] = F(0)
                if k > 1:
                    self.cv[j, i, k - 1] = F(0)
                self.cc[j, i, k] = F(0)
                if self.laycon[k] in (1, 3):
                    self.hy[j, i, kb] = F(0)
        for j, i, k in self.cells():
            kb, kt = self.ordinals(k)
            if self.ibound[j, i, k] == 0:
                continue
            horiz = self.hy[j, i, kb] if self.laycon[k] in (1, 3) else self.cc[j, i, k]
            if horiz == 0 and (k == nl or self.cv[j, i, k] == 0) and (k == 1 or self.cv[j, i, k - 1] == 0):
                self.ibound[j, i, k] = 0
                self.hnew[j, i, k] = HREMOVED
                if self.laycon[k] in (1, 3):
                    self.cc[j, i, k] = F(0)
                self.w("(1X,'NODE (LAYER,ROW,COL)',3I4,' ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0')", k, i, j)
        for k in range(1, nl + 1):
            if self.laycon[k] not in (1, 3):
                self.bcf1_branch_conductance(k)
        if nl != 1:
            for k in range(1, nl):
                for j, i in self.layer_cells():
                    self.cv[j, i, k] = x32(rx(self.delr[j] * self.cv[j, i, k]) * self.delc[i])
        if self.steady == 0:
            for k in range(1, nl + 1):
                kb, kt = self.ordinals(k)
                for j, i in self.layer_cells():
                    self.sf1[j, i, k] = x32(rx(self.delr[j] * self.sf1[j, i, k]) * self.delc[i])
                    if self.laycon[k] in (2, 3):
                        self.sf2[j, i, kt] = x32(rx(self.delr[j] * self.sf2[j, i, kt]) * self.delc[i])

    def bcf1_branch_conductance(self, k):
        m = self.m
        nr, nc = m['nrow'], m['ncol']
        tr = {(j, i): self.cc[j, i, k] for j, i in self.layer_cells()}
        aniso2 = r32(2 * self.aniso[k])
        for i in range(1, nr + 1):
            for j in range(1, nc + 1):
                t = tr[j, i]
                if t == 0:
                    self.cr[j, i, k] = F(0)
                    self.cc[j, i, k] = F(0)
                    continue
                if j < nc:
                    num = rx(rx(rx(self.delc[i] * tr[j + 1, i]) * t) * 2)
                    den = rx(rx(self.delr[j] * tr[j + 1, i]) + rx(self.delr[j + 1] * t))
                    assert den != 0
                    self.cr[j, i, k] = x32(num / den)
                if i < nr:
                    num = rx(rx(rx(self.delr[j] * aniso2) * tr[j, i + 1]) * t)
                    den = rx(rx(self.delc[i] * tr[j, i + 1]) + rx(self.delc[i + 1] * t))
                    assert den != 0
                    self.cc[j, i, k] = x32(num / den)

    def bcf1_formulate(self):
        m = self.m
        nl = m['nlay']
        # A. transmissivity of the layers of type 1 and 3
        for k in range(1, nl + 1):
            if self.laycon[k] in (1, 3):
                kb, kt = self.ordinals(k)
                self.bcf1_layer_transmissivity(k, kb, kt)
        # B. storage
        if self.steady == 0:
            recipdt = x32(F(1) / self.delt)
            for k in range(1, nl + 1):
                kb, kt = self.ordinals(k)
                for j, i in self.layer_cells():
                    c = (j, i, k)
                    if self.ibound[c] <= 0:
                        continue
                    if self.laycon[k] in (2, 3):
                        t = self.top[j, i, kt]
                        pri = x32(self.sf1[c] * recipdt)
                        sec = x32(self.sf2[j, i, kt] * recipdt)
                        sprev = pri if self.hold[c] > t else sec
                        scur = pri if r32(self.hnew[c]) > t else sec
                        self.hcof[c] = x32(self.hcof[c] - scur)
                        self.rhs[c] = x32(rx(self.rhs[c] - rx(rx(self.hold[c] - t) * sprev)) - rx(scur * t))
                    else:
                        srate = rx(self.sf1[c] * recipdt)
                        self.hcof[c] = x32(self.hcof[c] - srate)
                        self.rhs[c] = x32(self.rhs[c] - rx(self.hold[c] * srate))
        # C. vertical flow below the top
        for k in range(1, nl + 1):
            kb, kt = self.ordinals(k)
            if self.laycon[k] in (2, 3) and k > 1:
                for j, i in self.layer_cells():
                    c = (j, i, k)
                    if self.ibound[c] > 0 and r32(self.hnew[c]) < self.top[j, i, kt]:
                        self.rhs[c] = x32(rx(self.cv[j, i, k - 1] * self.top[j, i, kt]) + self.rhs[c])
                        self.hcof[c] = x32(self.cv[j, i, k - 1] + self.hcof[c])
            if k < nl and self.laycon[k + 1] in (2, 3):
                _, kt1 = self.ordinals(k + 1)
                for j, i in self.layer_cells():
                    c = (j, i, k)
                    below = r32(self.hnew[j, i, k + 1])
                    if self.ibound[c] > 0 and below < self.top[j, i, kt1]:
                        self.rhs[c] = x32(self.rhs[c] - rx(self.cv[c] * rx(self.top[j, i, kt1] - below)))

    def bcf1_layer_transmissivity(self, k, kb, kt):
        m = self.m
        for j, i in self.layer_cells():
            c = (j, i, k)
            if self.ibound[c] == 0:
                self.cc[c] = F(0)
                continue
            hv = r32(self.hnew[c])
            if self.laycon[k] != 1 and hv > self.top[j, i, kt]:
                hv = self.top[j, i, kt]
            thick = x32(hv - self.bot[j, i, kb])
            if thick > 0:
                self.cc[c] = x32(self.hy[j, i, kb] * thick)
            else:
                self.w("('0',10('*'),'NODE',3I4,' (COL,ROW,LAYER) WENT DRY',' AT ITERATION =',I3,'  TIME STEP =',I3,'  STRESS PERIOD =',I3)",
                       j, i, k, self.kiter, self.kstp, self.kper)
                self.hnew[c] = HDRY
                self.cc[c] = F(0)
                self.ibound[c] = 0
                if k < m['nlay']:
                    self.cv[c] = F(0)
                if k > 1:
                    self.cv[j, i, k - 1] = F(0)
        self.bcf1_branch_conductance(k)

    def bcf1_budget(self):
        m = self.m
        storin = storout = F(0)
        savecbc = 1 if (self.icbcfl != 0 and self.bcfcbu > 0) else 0
        buff = {c: F(0) for c in self.cells()}
        if self.steady == 0:
            for j, i, k in self.cells():
                c = (j, i, k)
                kb, kt = self.ordinals(k)
                if self.ibound[c] <= 0:
                    continue
                h32 = r32(self.hnew[c])
                if self.laycon[k] in (2, 3):
                    t = self.top[j, i, kt]
                    sprev = self.sf1[c] if self.hold[c] > t else self.sf2[j, i, kt]
                    scur = self.sf1[c] if h32 > t else self.sf2[j, i, kt]
                    vol = x32(rx(rx(sprev * rx(self.hold[c] - t)) + rx(scur * t)) - rx(scur * h32))
                else:
                    vol = x32(rx(self.hold[c] - h32) * self.sf1[c])
                if savecbc:
                    buff[c] = x32(vol / self.delt)
                if vol > 0:
                    storin = r32(storin + vol)
                elif vol < 0:
                    storout = r32(storout - vol)
            if savecbc:
                self.save_budget("         STORAGE", buff)
        n = self.budnext
        self.budnames[n] = "         STORAGE"
        v = self.budvals[n]
        v[0] = r32(v[0] + storin)
        v[1] = r32(v[1] + storout)
        v[2] = x32(storin / self.delt)
        v[3] = x32(storout / self.delt)
        self.budnext = n + 1
        self.bcf1_constant_head_flow(savecbc)
        if savecbc:
            self.bcf1_face_flows()

    def limited(self, j, i, k):
        """The head of cell (j,i,k) as the lower cell of a vertical pair: its top when its layer
        is of type 2 or 3 and its head (narrowed) lies below the top."""
        h = self.hnew[j, i, k]
        if self.laycon[k] in (2, 3):
            _, kt = self.ordinals(k)
            if r32(h) < self.top[j, i, kt]:
                return self.top[j, i, kt]
        return h

    def bcf1_constant_head_flow(self, savecbc):
        m = self.m
        nl, nr, nc = m['nlay'], m['nrow'], m['ncol']
        chin = chout = F(0)
        buff = {c: F(0) for c in self.cells()}
        for j, i, k in self.cells():
            c = (j, i, k)
            if self.ibound[c] >= 0:
                continue
            h = self.hnew[c]
            faces = []
            for (nj, ni, nk), cond, first, second in (
                    ((j - 1, i, k), lambda: self.cr[j - 1, i, k], lambda: h, lambda: self.hnew[j - 1, i, k]),
                    ((j + 1, i, k), lambda: self.cr[c], lambda: h, lambda: self.hnew[j + 1, i, k]),
                    ((j, i - 1, k), lambda: self.cc[j, i - 1, k], lambda: h, lambda: self.hnew[j, i - 1, k]),
                    ((j, i + 1, k), lambda: self.cc[c], lambda: h, lambda: self.hnew[j, i + 1, k]),
                    ((j, i, k - 1), lambda: self.cv[j, i, k - 1], lambda: self.limited(j, i, k), lambda: self.hnew[j, i, k - 1]),
                    ((j, i, k + 1), lambda: self.cv[c], lambda: h, lambda: self.limited(j, i, k + 1))):
                q = F(0)
                if 1 <= nj <= nc and 1 <= ni <= nr and 1 <= nk <= nl and self.ibound[nj, ni, nk] > 0:
                    cnd = cond()
                    d = x32(first() - second())
                    q = r32(cnd * d)
                    if q > 0:
                        chin = r32(chin + q)
                    elif q < 0:
                        chout = r32(chout - q)
                faces.append(q)
            rate = faces[0]
            for q in faces[1:]:
                rate = rx(rate + q)
            rate = r32(rate)
            if self.bcfcbu < 0 and self.icbcfl != 0:
                self.w("('0',4A4,'   PERIOD',I3,'   STEP',I3,'   LAYER',I3,'   ROW',I4,'   COL',I4,'   RATE ',G15.7)",
                       *words("   CONSTANT HEAD"), self.kper, self.kstp, k, i, j, rate)
            if savecbc:
                buff[c] = rate
        if savecbc:
            self.save_budget("   CONSTANT HEAD", buff)
        n = self.budnext
        self.budnames[n] = "   CONSTANT HEAD"
        v = self.budvals[n]
        v[0] = x32(v[0] + rx(chin * self.delt))
        v[1] = x32(v[1] + rx(chout * self.delt))
        v[2] = chin
        v[3] = chout
        self.budnext = n + 1

    def bcf1_face_flows(self):
        m = self.m
        nl, nr, nc = m['nlay'], m['nrow'], m['ncol']
        ib, h = self.ibound, self.hnew
        if nc - 1 >= 1:
            buff = {c: F(0) for c in self.cells()}
            for j, i, k in self.cells():
                if j < nc and (ib[j, i, k] > 0 or ib[j + 1, i, k] > 0):
                    d = rx(h[j, i, k] - h[j + 1, i, k])
                    buff[j, i, k] = product_zero(self.cr[j, i, k], d, x32(self.cr[j, i, k] * d))
            self.save_budget("FLOW RIGHT FACE ", buff)
        if nr - 1 >= 1:
            buff = {c: F(0) for c in self.cells()}
            for j, i, k in self.cells():
                if i < nr and (ib[j, i, k] > 0 or ib[j, i + 1, k] > 0):
                    d = x32(h[j, i, k] - h[j, i + 1, k])
                    buff[j, i, k] = product_zero(self.cc[j, i, k], d, r32(self.cc[j, i, k] * d))
            self.save_budget("FLOW FRONT FACE ", buff)
        if nl - 1 >= 1:
            buff = {c: F(0) for c in self.cells()}
            for j, i, k in self.cells():
                if k < nl and (ib[j, i, k] > 0 or ib[j, i, k + 1] > 0):
                    d = x32(h[j, i, k] - self.limited(j, i, k + 1))
                    buff[j, i, k] = product_zero(self.cv[j, i, k], d, r32(self.cv[j, i, k] * d))
            self.save_budget("FLOW LOWER FACE ", buff)

    # ------------------------------------------------------------ strongly implicit procedure
    def sip1_allocate(self):
        m, s = self.m, self.m['sip']
        self.w("('0','SIP1 -- STRONGLY IMPLICIT PROCEDURE SOLUTION PACKAGE',', VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)",
               m['iunit'][9])
        self.put('sip.dat', i10(s['mxiter']) + i10(s['nparm']))
        self.itermax, self.nparm = s['mxiter'], s['nparm']
        self.w("(1X,'MAXIMUM OF',I4,' ITERATIONS ALLOWED FOR CLOSURE',/,1X,I2,' ITERATION PARAMETERS')",
               self.itermax, self.nparm)
        self.report_use(4 * self.ncells + self.itermax + 3 * self.itermax + self.nparm,
                        "(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY SIP')")

    def sip1_read_prepare(self):
        s = self.m['sip']
        self.put('sip.dat', s['accl'].rjust(10) + s['hclose'].rjust(10) + i10(s['ipcalc']) + s['wseed'].rjust(10) +
                 i10(s['iprsip']))
        self.accl = read32(s['accl'])
        self.hclose = read32(s['hclose'])
        self.ipcalc = s['ipcalc']
        self.wseed = read32(s['wseed'])
        self.iprsip = s['iprsip']
        if self.accl == 0:
            self.accl = F(1)
        self.w("('0',/,/,/,57X,'SOLUTION BY THE STRONGLY IMPLICIT PROCEDURE',/,57X,43('-'))")
        self.w("('0',47X,'MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =',I9)", self.itermax)
        self.w("(' ',63X,'ACCELERATION PARAMETER =',G15.5)", self.accl)
        self.w("(' ',52X,'HEAD CHANGE CRITERION FOR CLOSURE =',E15.5)", self.hclose)
        if self.iprsip <= 0:
            self.iprsip = 999
        self.w("(' ',52X,'SIP HEAD CHANGE PRINTOUT INTERVAL =',I9)", self.iprsip)
        if self.ipcalc != 0:
            self.w("('0',52X,'CALCULATE ITERATION PARAMETERS FROM MODEL',' CALCULATED WSEED')")
            return
        self.w_params = self.parameters_from_seed(self.wseed)
        self.w("('0',/,I5,' ITERATION PARAMETERS CALCULATED FROM',' SPECIFIED WSEED =',F11.8,' :',/,/,(10X,6E15.7))",
               self.nparm, self.wseed, *self.w_params)

    def parameters_from_seed(self, seed):
        n = self.nparm
        return [r32(1 - power(seed, F(i - 1, n - 1))) if i > 1 else F(0) for i in range(1, n + 1)]

    def sip1_calc_parameters(self):
        m = self.m
        nl, nr, nc = m['nlay'], m['nrow'], m['ncol']
        pix = x32(PISQ / rx(F(nc) * nc * 2))
        piy = x32(PISQ / rx(F(nr) * nr * 2))
        piz = x32(PISQ / rx(F(nl * nl) * 2))
        seedmin, seedsum, nseed = F(1), F(0), 0
        for j, i, k in self.cells():
            if self.ibound[j, i, k] <= 0:
                continue
            left = self.cr[j - 1, i, k] if j > 1 else F(0)
            right = self.cr[j, i, k] if j < nc else F(0)
            back = self.cc[j, i - 1, k] if i > 1 else F(0)
            front = self.cc[j, i, k] if i < nr else F(0)
            up = self.cv[j, i, k - 1] if k > 1 else F(0)
            low = self.cv[j, i, k] if k < nl else F(0)
            xmax, xmin = max(left, right), min(left, right)
            ymax, ymin = max(back, front), min(back, front)
            zmax, zmin = max(up, low), min(up, low)
            xmin = xmax if xmin == 0 else xmin
            ymin = ymax if ymin == 0 else ymin
            zmin = zmax if zmin == 0 else zmin
            px = F(1) if xmin == 0 else x32(pix / rx(rx(rx(ymax + zmax) / xmin) + 1))
            py = F(1) if ymin == 0 else x32(piy / rx(rx(rx(xmax + zmax) / ymin) + 1))
            pz = F(1) if zmin == 0 else x32(piz / rx(rx(rx(xmax + ymax) / zmin) + 1))
            seed = min(px, py, pz)
            seedmin = min(seedmin, seed)
            seedsum = x64(seedsum + seed)
            nseed += 1
        seedavg = x32(seedsum / nseed)
        self.w("('0','AVERAGE SEED =',F11.8,/,1X,'MINIMUM SEED =',F11.8)", seedavg, seedmin)
        self.w_params = self.parameters_from_seed(seedavg)
        self.w("('0',/,I5,' ITERATION PARAMETERS CALCULATED FROM',' AVERAGE SEED:',/,/,(10X,6E15.7))",
               self.nparm, *self.w_params)

    def sip1_solve(self):
        m = self.m
        sx = self.sx
        nl, nr, nc = m['nlay'], m['nrow'], m['ncol']
        if self.ipcalc != 0:
            self.sip1_calc_parameters()
        self.ipcalc = 0
        w = self.w_params[(self.kiter - 1) % self.nparm]
        chgmax, chgsigned, loc = F(0), F(0), (0, 0, 0)
        fcol = {c: F(0) for c in self.cells()}
        frow = {c: F(0) for c in self.cells()}
        flay = {c: F(0) for c in self.cells()}
        dh = {c: F(0) for c in self.cells()}
        d = 1 if self.kiter % 2 == 1 else -1
        ib, h = self.ibound, self.hnew

        order = []
        for kk in range(1, nl + 1):
            for ii in range(1, nr + 1):
                for jj in range(1, nc + 1):
                    if d == 1:
                        order.append((jj, ii, kk, jj, ii, kk))
                    else:
                        order.append((jj, ii, kk, jj, nr - ii + 1, nl - kk + 1))

        zero = F(0)
        for jj, ii, kk, j, i, k in order:
            c = (j, i, k)
            if ib[c] <= 0:
                continue
            cb = (j - 1, i, k) if jj > 1 else None          # column behind
            ca = (j + 1, i, k) if jj < nc else None         # column ahead
            rb = (j, i - d, k) if ii > 1 else None          # row behind
            ra = (j, i + d, k) if ii < nr else None         # row ahead
            lb = (j, i, k - d) if kk > 1 else None          # layer behind
            la = (j, i, k + d) if kk < nl else None         # layer ahead
            D = self.cr[cb] if cb else zero
            Fc = self.cr[c] if ca else zero
            B = (self.cc[rb] if d == 1 else self.cc[c]) if rb else zero
            H = (self.cc[c] if d == 1 else self.cc[ra]) if ra else zero
            Z = (self.cv[lb] if d == 1 else self.cv[c]) if lb else zero
            S = (self.cv[c] if d == 1 else self.cv[la]) if la else zero
            g = lambda arr, cell: arr[cell] if cell else zero
            hh = lambda cell: h[cell] if cell else zero
            E = -Z
            for t in (B, D, Fc, H, S):
                E = sx(E - t)
            E = r64(E)
            QZ = r64(sx(Z / sx(sx(w * sx(g(fcol, lb) + g(frow, lb))) + 1)))
            QB = r64(sx(B / sx(sx(w * sx(g(fcol, rb) + g(flay, rb))) + 1)))
            QD = r64(sx(D / sx(sx(w * sx(g(frow, cb) + g(flay, cb))) + 1)))
            p1 = r64(sx(QZ * g(fcol, lb)))
            p2 = r64(sx(QZ * g(frow, lb)))
            p3 = r64(sx(QB * g(fcol, rb)))
            p4 = r64(sx(QD * g(frow, cb)))
            p5 = r64(sx(QB * g(flay, rb)))
            p6 = r64(sx(QD * g(flay, cb)))
            t = p1
            for p in (p2, p3, p4, p5, p6):
                t = sx(t + p)
            t = sx(w * t)
            t = sx(t - sx(QZ * g(flay, lb)))
            t = sx(t - sx(QB * g(frow, rb)))
            t = sx(t - sx(QD * g(fcol, cb)))
            t = sx(t + E)
            QE = r64(sx(t + self.hcof[c]))
            assert QE != 0, 'zero pivot'
            fcol[c] = r32(sx(sx(Fc - sx(w * sx(p1 + p3))) / QE))
            frow[c] = r32(sx(sx(H - sx(w * sx(p2 + p4))) / QE))
            flay[c] = r32(sx(sx(S - sx(w * sx(p6 + p5))) / QE))
            res = sx(self.rhs[c] - sx(E * h[c]))
            res = sx(res - r64(sx(Z * hh(lb))))
            res = sx(res - r64(sx(B * hh(rb))))
            res = sx(res - r64(sx(D * hh(cb))))
            res = sx(res - r64(sx(self.hcof[c] * r32(h[c]))))
            res = sx(res - r64(sx(Fc * hh(ca))))
            res = sx(res - r64(sx(H * hh(ra))))
            res = sx(res - r64(sx(S * hh(la))))
            res = r64(res)
            t = sx(self.accl * res)
            t = sx(t - sx(QZ * g(dh, lb)))
            t = sx(t - sx(QB * g(dh, rb)))
            t = sx(t - sx(QD * g(dh, cb)))
            dh[c] = r32(sx(t / QE))
        for jj, ii, kk, j, i, k in reversed(order):
            c = (j, i, k)
            if ib[c] <= 0:
                continue
            ca = (j + 1, i, k) if jj < nc else None
            ra = (j, i + d, k) if ii < nr else None
            la = (j, i, k + d) if kk < nl else None
            v = dh[c]
            if ca:
                v = sx(v - r64(sx(fcol[c] * dh[ca])))
            if ra:
                v = sx(v - r64(sx(frow[c] * dh[ra])))
            if la:
                v = sx(v - r64(sx(flay[c] * dh[la])))
            v = r64(v)
            dh[c] = r32(v)
            if abs(v) > chgmax:
                chgmax = r32(abs(v))
                chgsigned = dh[c]
                loc = (k, i, j)
            h[c] = r64(h[c] + dh[c])
        self.hchg = getattr(self, 'hchg', {})
        self.hchg[self.kiter] = (chgsigned, loc)
        self.convflag = 1 if chgmax <= self.hclose else 0
        if self.convflag == 0 and self.kiter != self.itermax:
            return
        if self.kstp == 1:
            self.w("('0')")
        self.w("(1X,I5,' ITERATIONS FOR TIME STEP',I4,' IN STRESS PERIOD',I3)", self.kiter, self.kstp, self.kper)
        if self.convflag == 0 or self.kstp == self.nstp or self.kstp % self.iprsip == 0:
            self.w("('0','MAXIMUM HEAD CHANGE FOR EACH ITERATION:',/,'0',5(' HEAD CHANGE LAYER,ROW,COL'),/,1X,132('-'))")
            items = []
            for n in range(1, self.kiter + 1):
                chg, (lk, li, lj) = self.hchg[n]
                items += [chg, lk, li, lj]
            self.w("((1X,5(G12.4,' (',I3,',',I3,',',I3,')')))", *items)
            self.w("('0')")
