"""The six stress packages of a reference run (run.py), each phase written as the package's
routines are described: the four list packages WEL1, DRN1, RIV1 and GHB1, which share one
machine and differ in their texts and two per-entry rules, and the two areal packages RCH1 and
EVT1.  run.Run calls allocate, read_prepare, formulate and budget at their places of the run;
each calls the active packages in the fixed order WEL1, DRN1, RCH1, EVT1, RIV1, GHB1.

Model description (added to the one of run.py):
  wel, drn, riv, ghb: {'max': n, 'cbc': code, 'periods': [per stress period: a list of entries
       (layer, row, column, then the package's reals as texts), or an int: a negative count
       (reuse) or a count given without entries (0, or one above the maximum)]}
  rch: {'opt', 'cbc', 'periods': [{'rech': RealArr or None, 'irch': IntArr or None}]}
  evt: {'opt', 'cbc', 'periods': [{'surf', 'evtr', 'exdp', 'ievt': array or None}]}
  An array given as None is reused (its code is -1); a given one is read (code 0).  The
  codes that a package reads and ignores can be set with 'ignored' (RCH1: IRCHCODE of options 1
  and 3; EVT1: IEVTCODE of option 1).
"""
import run
from reals import F, r32, rx, x32, read32

def fault(r, message):
    """Input that would address storage outside the grid or the work array: the program must end
    the run with status 1 and its own message.  The reference notes it and carries on without the
    entry, so that every input file of the model is written whole."""
    r.faults = getattr(r, 'faults', []) + [message]


# ---------------------------------------------------------------- the list packages
LIST_TEXTS = {
    'wel': dict(
        element=2, file='wel.dat', record='(3I10,F10.0)',
        banner="('0','WEL1 -- WELL PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM',I3)",
        maximum="(' ','MAXIMUM OF',I5,' WELLS')",
        saved="(1X,'CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT',I3)",
        printed="(1X,'CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0')",
        usage="(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR WELLS')",
        reuse="('0','REUSING WELLS FROM LAST STRESS PERIOD')",
        too_many="('0','NWELLS(',I4,') IS GREATER THAN MXWELL(',I4,')')",
        count="('0',10X,I4,' WELLS')",
        header="(' ',47X,'LAYER    ROW    COL    STRESS RATE   WELL NO.',/,48X,45('-'))",
        echo="(48X,I3,I8,I7,G16.5,I8)",
        line="('0',4A4,'   PERIOD',I3,'   STEP',I3,'   WELL',I4,'   LAYER',I3,'   ROW ',I4,'   COL',I4,'   RATE',G15.7)",
        name="           WELLS"),
    'drn': dict(
        element=3, file='drn.dat', record='(3I10,2F10.0)',
        banner="('0','DRN1 -- DRAIN PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)",
        maximum="(' ','MAXIMUM OF',I5,' DRAINS')",
        saved="(1X,'CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT',I3)",
        printed="(1X,'CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0')",
        usage="(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR DRAINS')",
        reuse="('0','REUSING DRAINS FROM LAST STRESS PERIOD')",
        too_many="('0','NDRAIN(',I4,') IS GREATER THAN MXDRN(',I4,')')",
        count="('0',/,/,1X,I5,' DRAINS')",
        header="('0',15X,'LAYER',5X,'ROW',5X,'COL   ELEVATION   CONDUCTANCE   DRAIN NO.',/,1X,15X,60('-'))",
        echo="(1X,15X,I4,I9,I8,G13.4,G14.4,I8)",
        line="('0',4A4,'   PERIOD',I3,'   STEP',I3,'   DRAIN',I4,'   LAYER',I3,'   ROW',I4,'   COL',I4,'   RATE',G15.7)",
        name="          DRAINS"),
    'riv': dict(
        element=4, file='riv.dat', record='(3I10,3F10.0)',
        banner="('0','RIV1 -- RIVER PACKAGE, VERSION 1,  12/08/83',' INPUT READ FROM UNIT',I3)",
        maximum="(' ','MAXIMUM OF',I5,' RIVER NODES')",
        saved="(1X,'CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT',I3)",
        printed="(1X,'CELL-BY-CELL FLOWS WILL BE PRINTED')",
        usage="(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR RIVERS')",
        reuse="('0','REUSING RIVER REACHES FROM LAST STRESS PERIOD')",
        too_many="('0','NRIVER(',I4,') IS GREATER THAN MXRIVR(',I4,')')",
        count="('0',/,/,1X,I5,' RIVER REACHES')",
        header="('0',15X,'LAYER',5X,'ROW',5X,'COL   ','  STAGE     CONDUCTANCE   BOTTOM ELEVATION   RIVER REACH',/,1X,15X,80('-'))",
        echo="(1X,15X,I4,I9,I8,G13.4,G14.4,G19.4,I10)",
        line="('0',4A4,'   PERIOD',I3,'   STEP',I3,'   REACH',I4,'   LAYER',I3,'   ROW',I4,'   COL',I4,'   RATE',G15.7)",
        name="   RIVER LEAKAGE"),
    'ghb': dict(
        element=7, file='ghb.dat', record='(3I10,2F10.0)',
        banner="('0','GHB1 -- GHB PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)",
        maximum="(' ','MAXIMUM OF',I5,' HEAD-DEPENDENT BOUNDARY NODES')",
        saved="(1X,'CELL-BY-CELL FLOW WILL BE RECORDED ON UNIT',I3)",
        printed="(1X,'CELL-BY-CELL FLOW WILL BE PRINTED WHEN ICBCFL NOT 0')",
        usage="(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR HEAD','-DEPENDENT BOUNDARIES')",
        reuse="('0','REUSING HEAD-DEPENDENT BOUNDS FROM LAST STRESS',' PERIOD')",
        too_many="('0','NBOUND(',I4,') IS GREATER THAN MXBND(',I4,')')",
        count="('0',/,/,1X,I5,' HEAD-DEPENDENT BOUNDARY NODES')",
        header="('0',15X,'LAYER',5X,'ROW',5X,'COL   ELEVATION   CONDUCTANCE   BOUND NO.',/,1X,15X,60('-'))",
        echo="(1X,15X,I4,I9,I8,G13.4,G14.4,I8)",
        line="('0',4A4,'   PERIOD',I3,'   STEP',I3,'   BOUNDARY',I4,'   LAYER',I3,'   ROW',I4,'   COL',I4,'   RATE',G15.7)",
        name=" HEAD DEP BOUNDS"),
}
VALUES = {'wel': 4, 'drn': 5, 'riv': 6, 'ghb': 5}


class ListPackage:
    def __init__(self, r, tag):
        self.r, self.tag, self.t = r, tag, LIST_TEXTS[tag]
        self.desc = r.m[tag]
        self.unit = r.m['iunit'][self.t['element']]
        self.periods = list(self.desc['periods'])
        self.entries = {}           # entry number -> (layer, row, column, values ...)
        self.count = 0

    def allocate(self):
        r, t = self.r, self.t
        r.w(t['banner'], self.unit)
        self.count = 0
        self.mx, self.cbc = self.desc['max'], self.desc['cbc']
        r.put(t['file'], run.i10(self.mx) + run.i10(self.cbc))
        r.w(t['maximum'], self.mx)
        if self.cbc > 0:
            r.w(t['saved'], self.cbc)
        elif self.cbc < 0:
            r.w(t['printed'])
        if self.mx < 0:
            fault(r, 'a negative maximum of %s would move the allotment backwards' % self.tag)
        r.report_use(VALUES[self.tag] * max(self.mx, 0), t['usage'])

    def read_prepare(self):
        r, t = self.r, self.t
        given = self.periods.pop(0)
        n = given if isinstance(given, int) else len(given)
        r.put(t['file'], run.i10(n))
        if n < 0:
            r.w(t['reuse'])
            return
        self.count = n
        if n > self.mx:
            r.w(t['too_many'], n, self.mx)
            r.stop()
        r.w(t['count'], n)
        if n == 0:
            return
        r.w(t['header'])
        for e, (lay, row, col, *texts) in enumerate(given, 1):
            r.put(t['file'], run.i10(lay) + run.i10(row) + run.i10(col) + ''.join(s.rjust(10) for s in texts))
            vals = [read32(s) for s in texts]
            r.w(t['echo'], lay, row, col, *vals, e)
            self.entries[e] = (lay, row, col, *vals)

    def in_force(self):
        """The entries 1 to the count whose cell is variable-head, with their cell."""
        m = self.r.m
        for e in range(1, self.count + 1):
            k, i, j, *vals = self.entries[e]
            if not (1 <= k <= m['nlay'] and 1 <= i <= m['nrow'] and 1 <= j <= m['ncol']):
                fault(self.r, 'entry %d of %s lies outside the grid' % (e, self.tag))
            elif self.r.ibound[j, i, k] > 0:
                yield e, (j, i, k), vals

    def formulate(self):
        r = self.r
        for e, c, vals in self.in_force():
            if self.tag == 'wel':
                q, = vals
                r.rhs[c] = x32(r.rhs[c] - q)
            elif self.tag == 'drn':
                d, cond = vals
                if r.hnew[c] > d:
                    r.hcof[c] = x32(r.hcof[c] - cond)
                    r.rhs[c] = x32(r.rhs[c] - rx(cond * d))
            elif self.tag == 'riv':
                s, cond, b = vals
                if r.hnew[c] > b:
                    r.rhs[c] = x32(r.rhs[c] - rx(cond * s))
                    r.hcof[c] = x32(r.hcof[c] - cond)
                else:
                    r.rhs[c] = x32(r.rhs[c] - rx(cond * rx(s - b)))
            else:
                hb, cond = vals
                r.hcof[c] = x32(r.hcof[c] - cond)
                r.rhs[c] = x32(r.rhs[c] - rx(cond * hb))

    def rate(self, c, vals):
        """(RATE, the unrounded product that DRN1 books), or None for a drain passed over."""
        r = self.r
        h32 = r32(r.hnew[c])
        if self.tag == 'wel':
            return vals[0], None
        if self.tag == 'drn':
            d, cond = vals
            if not r.hnew[c] > d:
                return None
            prod = rx(cond * rx(d - h32))
            return r32(prod), prod
        if self.tag == 'riv':
            s, cond, b = vals
            return (x32(cond * rx(s - h32)) if h32 > b else x32(cond * rx(s - b))), None
        hb, cond = vals
        return x32(cond * rx(hb - h32)), None

    def budget(self):
        r, t = self.r, self.t
        ratein = rateout = F(0)
        savecbc = 0
        if self.count != 0:
            if r.icbcfl != 0 and self.cbc > 0:
                savecbc = 1
                buff = {c: F(0) for c in r.cells()}
            for e, c, vals in self.in_force():
                got = self.rate(c, vals)
                if got is None:
                    continue
                rate, prod = got
                if self.cbc < 0 and r.icbcfl != 0:
                    j, i, k = c
                    r.w(t['line'], *run.words(t['name']), r.kper, r.kstp, e, k, i, j, rate)
                if savecbc:
                    buff[c] = x32(buff[c] + rate)
                if self.tag == 'drn':
                    rateout = x32(rateout - prod)
                elif rate > 0:
                    ratein = x32(ratein + rate)
                elif rate < 0:
                    rateout = x32(rateout - rate)
            if savecbc:
                r.save_budget(t['name'], buff, self.cbc)
        v = entry(r, t['name'])
        if self.tag == 'drn':
            v[2] = F(0)
        else:
            v[2] = ratein
            v[0] = x32(v[0] + rx(ratein * r.delt))
        v[3] = rateout
        v[1] = x32(v[1] + rx(rateout * r.delt))


def entry(r, name):
    """The next entry of the budget table, named; its values are set by the caller."""
    n = r.budnext
    r.budnames[n] = name
    r.budnext = n + 1
    return r.budvals[n]


# ---------------------------------------------------------------- array readers, layer number 0
def read_layer(r, fname, unit, arr, title, integer=False):
    """One areal array under its array-control record: a constant, or rows that follow the
    record in the package's own file.  The announcements name no layer."""
    nr, nc = r.m['nrow'], r.m['ncol']
    t = run.title24(title)
    if arr.rows is None:
        if integer:
            r.put(fname, run.i10(0) + run.i10(arr.cnst) + ' ' * 20 + run.i10(arr.iprn))
            r.w("('0',52X,6A4,' =',I15)", *t, arr.cnst)
            v = arr.cnst
        else:
            r.put(fname, run.i10(0) + arr.cnst.rjust(10) + ' ' * 20 + run.i10(arr.iprn))
            v = read32(arr.cnst)
            r.w("('0',52X,6A4,' =',G15.7)", *t, v)
        return {(j, i): v for i in range(1, nr + 1) for j in range(1, nc + 1)}
    fmt = (('(%dI%d)' if integer else '(%dF%d.0)') % (nc, arr.width)).ljust(20)
    r.put(fname, run.i10(unit) + (run.i10(1) if integer else '1.0'.rjust(10)) + fmt + run.i10(arr.iprn))
    r.w("('0',/,/,/,30X,6A4,' WILL BE READ ON UNIT',I3,' USING FORMAT: ',A20,/,30X,83('-'))", *t, unit, fmt)
    a = {}
    for i in range(1, nr + 1):
        r.put(fname, ''.join(str(s).rjust(arr.width) for s in arr.rows[i - 1]))
        for j in range(1, nc + 1):
            s = arr.rows[i - 1][j - 1]
            a[j, i] = s if integer else r32(F(1) * read32(s))
    if arr.iprn >= 0:
        assert not integer
        r.print_wrapped([[a[j, i] for j in range(1, nc + 1)] for i in range(1, nr + 1)], None, 0, 0, 0, arr.iprn)
    return a


def times_area(r, a):
    """Flux per unit area times the cell area, DELR(J) x value x DELC(I), rounded once."""
    return {(j, i): x32(rx(r.delr[j] * v) * r.delc[i]) for (j, i), v in a.items()}


def zeros(r):
    return {(j, i): 0 for j, i in r.layer_cells()}


class ArealPackage:
    """What RCH1 and EVT1 share: the option record, the period's arrays read or reused, and
    the receiving cell of each column."""

    def __init__(self, r, tag):
        self.r, self.tag = r, tag
        self.desc = r.m[tag]
        self.file = tag + '.dat'
        self.unit = r.m['iunit'][8 if tag == 'rch' else 5]
        self.periods = list(self.desc['periods'])
        self.layer_index = zeros(r)     # IRCH or IEVT: the zeros of the work array until read

    def allocate(self, banner, illegal, options, saved, usage, narrays):
        r = self.r
        r.w(banner, self.unit)
        self.opt, self.cbc = self.desc['opt'], self.desc['cbc']
        r.put(self.file, run.i10(self.opt) + run.i10(self.cbc))
        if not 1 <= self.opt <= len(options):
            r.w(illegal)
            r.stop()
        r.w(options[self.opt - 1])
        if self.cbc > 0:
            r.w(saved, self.cbc)
        nlc = r.m['ncol'] * r.m['nrow']
        r.report_use(nlc * (narrays + (1 if self.opt == 2 else 0)), usage,
                     "(1X,'   ***X ARRAY MUST BE MADE LARGER***')")

    def code(self, arr):
        return -1 if arr is None else 0

    def array(self, arr, reuse, title, old, integer=False):
        if arr is None:
            self.r.w(reuse)
            return old
        return read_layer(self.r, self.file, self.unit, arr, title, integer)

    def receiving(self):
        """The columns in the order rows outer, columns inner, with their receiving cell."""
        r = self.r
        nl = r.m['nlay']
        for j, i in r.layer_cells():
            if self.opt == 1:
                k = 1
            elif self.opt == 2:
                k = self.layer_index[j, i]
                if not 1 <= k <= nl:
                    fault(r, 'layer index %d of column %d, row %d lies outside the grid' % (k, j, i))
                    continue
            else:
                k = next((kk for kk in range(1, nl + 1) if r.ibound[j, i, kk] != 0), None)
                if k is None:
                    continue
            if r.ibound[j, i, k] > 0:
                yield j, i, (j, i, k)

    def savecbc(self):
        return 1 if (self.r.icbcfl != 0 and self.cbc > 0) else 0


class Recharge(ArealPackage):
    def __init__(self, r):
        super().__init__(r, 'rch')
        self.rech = zeros(r)

    def allocate(self):
        super().allocate(
            "('0','RCH1 -- RECHARGE PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)",
            "(1X,'ILLEGAL OPTION CODE. SIMULATION ABORTING')",
            ["(1X,'OPTION 1 -- RECHARGE TO TOP LAYER')",
             "(1X,'OPTION 2 -- RECHARGE TO ONE SPECIFIED NODE IN EACH',' VERTICAL COLUMN')",
             "(1X,'OPTION 3 -- RECHARGE TO HIGHEST ACTIVE NODE IN EACH',' VERTICAL COLUMN')"],
            "(1X,'CELL-BY-CELL FLOW TERMS WILL BE RECORDED ON UNIT',I3)",
            "(1X,I6,' ELEMENTS OF X ARRAY USED FOR RECHARGE')", 1)

    def read_prepare(self):
        r = self.r
        p = self.periods.pop(0)
        ircode = self.code(p.get('irch')) if self.opt == 2 else p.get('ignored', 0)
        r.put(self.file, run.i10(self.code(p['rech'])) + run.i10(ircode))
        if p['rech'] is None:
            r.w("('0','REUSING RECH FROM LAST STRESS PERIOD')")
        else:
            self.rech = times_area(r, read_layer(r, self.file, self.unit, p['rech'], "                RECHARGE"))
        if self.opt == 2:
            self.layer_index = self.array(p.get('irch'), "('0','REUSING IRCH FROM LAST STRESS PERIOD')",
                                          "    RECHARGE LAYER INDEX", self.layer_index, integer=True)

    def formulate(self):
        r = self.r
        for j, i, c in self.receiving():
            r.rhs[c] = x32(r.rhs[c] - self.rech[j, i])

    def budget(self):
        r = self.r
        ratein = rateout = F(0)
        save = self.savecbc()
        buff = {c: F(0) for c in r.cells()}
        for j, i, c in self.receiving():
            q = self.rech[j, i]
            if save:
                buff[c] = q
            if q > 0:
                ratein = x32(ratein + q)
            elif q < 0:
                rateout = x32(rateout - q)
        if save:
            r.save_budget("        RECHARGE", buff, self.cbc)
        v = entry(r, "        RECHARGE")
        v[3] = rateout
        v[2] = ratein
        v[1] = x32(v[1] + rx(rateout * r.delt))
        v[0] = x32(v[0] + rx(ratein * r.delt))


class Evapotranspiration(ArealPackage):
    def __init__(self, r):
        super().__init__(r, 'evt')
        self.surf, self.evtr, self.exdp = zeros(r), zeros(r), zeros(r)

    def allocate(self):
        super().allocate(
            "('0','EVT1 -- EVAPOTRANSPIRATION PACKAGE, VERSION 1,',' 12/08/83',' INPUT READ FROM UNIT',I3)",
            "(1X,'ILLEGAL ET OPTION CODE. SIMULATION ABORTING')",
            ["(1X,'OPTION 1 -- EVAPOTRANSPIRATION FROM TOP LAYER')",
             "(1X,'OPTION 2 -- EVAPOTRANSPIRATION FROM ONE SPECIFIED',' NODE IN EACH VERTICAL COLUMN')"],
            "(1X,'CELL-BY-CELL FLOW TERMS WILL BE SAVED ON UNIT',I3)",
            "(1X,I6,' ELEMENTS OF X ARRAY USED FOR EVAPOTRANSPIRATION')", 3)

    def read_prepare(self):
        r = self.r
        p = self.periods.pop(0)
        iecode = self.code(p.get('ievt')) if self.opt == 2 else p.get('ignored', 0)
        r.put(self.file, ''.join(run.i10(self.code(p[a])) for a in ('surf', 'evtr', 'exdp')) + run.i10(iecode))
        self.surf = self.array(p['surf'], "('0','REUSING SURF FROM LAST STRESS PERIOD')", "              ET SURFACE",
                               self.surf)
        if p['evtr'] is None:
            r.w("('0','REUSING EVTR FROM LAST STRESS PERIOD')")
        else:
            self.evtr = times_area(r, read_layer(r, self.file, self.unit, p['evtr'], " EVAPOTRANSPIRATION RATE"))
        self.exdp = self.array(p['exdp'], "('0','REUSING EXDP FROM LAST STRESS PERIOD')", "        EXTINCTION DEPTH",
                               self.exdp)
        if self.opt == 2:
            self.layer_index = self.array(p.get('ievt'), "('0','REUSING IEVT FROM LAST STRESS PERIOD')",
                                          "          ET LAYER INDEX", self.layer_index, integer=True)

    def curve(self, j, i, c):
        """Which part of the ET curve the cell's head stands on: 'top' (at or above the
        surface), ('linear', d) within the extinction depth, or None below it."""
        r = self.r
        if r.hnew[c] >= self.surf[j, i]:
            return 'top'
        d = x32(self.surf[j, i] - r32(r.hnew[c]))
        if d < self.exdp[j, i]:
            return 'linear', d
        return None

    def formulate(self):
        r = self.r
        for j, i, c in self.receiving():
            cc, s, x = self.evtr[j, i], self.surf[j, i], self.exdp[j, i]
            part = self.curve(j, i, c)
            if part == 'top':
                r.rhs[c] = x32(r.rhs[c] + cc)
            elif part is not None:
                r.rhs[c] = x32(rx(r.rhs[c] - rx(rx(cc * s) / x)) + cc)
                r.hcof[c] = x32(r.hcof[c] - rx(cc / x))

    def budget(self):
        r = self.r
        rateout = F(0)
        save = self.savecbc()
        buff = {c: F(0) for c in r.cells()}
        for j, i, c in self.receiving():
            cc, x = self.evtr[j, i], self.exdp[j, i]
            part = self.curve(j, i, c)
            if part is None:
                continue
            if part == 'top':
                q = -cc
            else:
                q = rx(rx(rx(cc * part[1]) / x) - cc)
            rateout = x32(rateout - q)
            if save:
                # Q = -C of a zero rate is a negative zero
                buff[c] = -0.0 if (part == 'top' and cc == 0) else r32(q)
        if save:
            r.save_budget("              ET", buff, self.cbc)
        v = entry(r, "              ET")
        v[2] = F(0)
        v[3] = rateout
        v[0] = F(0)
        v[1] = x32(v[1] + rx(r.delt * rateout))


# ---------------------------------------------------------------- the phases in package order
ORDER = (('wel', 2), ('drn', 3), ('rch', 8), ('evt', 5), ('riv', 4), ('ghb', 7))


def packages(r):
    if not hasattr(r, 'stress_packages'):
        made = []
        for tag, element in ORDER:
            if r.on(element):
                made.append(Recharge(r) if tag == 'rch' else Evapotranspiration(r) if tag == 'evt'
                            else ListPackage(r, tag))
        r.stress_packages = made
    return r.stress_packages


def allocate(r):
    for p in packages(r):
        p.allocate()


def read_prepare(r):
    for p in packages(r):
        p.read_prepare()


def formulate(r):
    for p in packages(r):
        p.formulate()


def budget(r):
    for p in packages(r):
        p.budget()
