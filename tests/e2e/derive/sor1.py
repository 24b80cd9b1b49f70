"""Slice-successive overrelaxation in the reference run: the three phases of the package, written
as its routines are described, on the state of a run.Run (heads r.hnew, boundary r.ibound,
conductances r.cr, r.cc, r.cv, equation terms r.hcof and r.rhs, all keyed by (column, row, layer)).

The values that the two solvers share live on the run under the names that the first solver uses:
r.itermax, r.accl (the acceleration parameter), r.hclose (the closure criterion), r.hchg (the
change lists, iteration -> (signed change, (layer, row, column))) and r.convflag.  Whatever this
package reads replaces them, as it reads after the first solver.

Rounding: the slice matrix and the residuals are 32-bit values; the running sums of one equation
are 64-bit; products and the multipliers and sums of the band solve are carried in the run's
solver width r.sx (extended or 64-bit: both are derived and must give the same bytes).
"""
from fractions import Fraction

from reals import r32, r64, read32

F = Fraction

TABLE_TITLE = ("('0','MAXIMUM HEAD CHANGE FOR EACH ITERATION:',/,'0',4('    HEAD CHANGE  LAYER,ROW,COL'),/,"
               "1X,120('-'))")
TABLE_ROWS = "((1X,4(4X,G12.4,' (',I3,',',I3,',',I3,')')))"


def i10(v):
    return str(v).rjust(10)


# ---------------------------------------------------------------- allotment
def allocate(r):
    m, s = r.m, r.m['sor']
    r.w("('0','SOR1 -- SLICE-SUCCESSIVE OVERRELAXATION PACKAGE',', VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)",
        m['iunit'][11])
    r.put('sor.dat', i10(s['mxiter']))
    r.itermax = s['mxiter']
    r.w("(1X,I5,' ITERATIONS ALLOWED FOR SOR CLOSURE')", r.itermax)
    r.nsliceeq = m['nlay'] * m['ncol']
    r.nbandw = m['nlay'] + 1
    # the band matrix, the slice vector, the equation numbers, the two change lists
    r.report_use(r.nsliceeq * r.nbandw + r.nsliceeq + r.nsliceeq + r.itermax + 3 * r.itermax,
                 "(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY SOR')")


# ---------------------------------------------------------------- reading
def read_prepare(r):
    s = r.m['sor']
    r.put('sor.dat', s['accl'].rjust(10) + s['hclose'].rjust(10) + i10(s['iprsor']))
    r.accl = read32(s['accl'])
    r.hclose = read32(s['hclose'])
    r.iprsor = s['iprsor']
    if r.accl == 0:
        r.accl = F(1)
    if r.iprsor < 1:
        r.iprsor = 999
    r.w("('0',/,/,/,57X,'SOLUTION BY SLICE-SUCCESSIVE OVERRELAXATION',/,57X,43('-'))")
    r.w("('0',47X,'MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =',I9)", r.itermax)
    r.w("(' ',63X,'ACCELERATION PARAMETER =',G15.5)", r.accl)
    r.w("(' ',52X,'HEAD CHANGE CRITERION FOR CLOSURE =',E15.5)", r.hclose)
    r.w("(' ',52X,'SOR HEAD CHANGE PRINTOUT INTERVAL =',I9)", r.iprsor)


# ---------------------------------------------------------------- one iteration
class ZeroPivot(ZeroDivisionError):
    """A slice system whose diagonal is, or becomes, 0: the run must end with a message naming
    the slice and the cell of the equation."""


def solve(r):
    m = r.m
    nl, nr, nc = m['nlay'], m['nrow'], m['ncol']
    sx = r.sx
    h, ib = r.hnew, r.ibound
    chgmax, chgsigned, loc = F(0), F(0), (0, 0, 0)
    for i in range(1, nr + 1):
        # numbering: column by column, layer fastest, variable-head cells only
        eqn, cell_of = {}, {}
        neq = 0
        for j in range(1, nc + 1):
            for k in range(1, nl + 1):
                eqn[k, j] = 0
                if ib[j, i, k] > 0:
                    neq += 1
                    eqn[k, j] = neq
                    cell_of[neq] = (j, i, k)
        band = {(mm, e): F(0) for e in range(1, r.nsliceeq + 1) for mm in range(1, r.nbandw + 1)}
        vec = {}
        for j in range(1, nc + 1):
            for k in range(1, nl + 1):
                e = eqn[k, j]
                if e == 0:
                    continue
                c = (j, i, k)
                res, a = r.rhs[c], F(0)
                for (nj, ni, nk), cond in neighbours(r, j, i, k):
                    res = r64(sx(res - sx(h[nj, ni, nk] * cond)))
                    a = r64(sx(a - cond))
                if j < nc and eqn[k, j + 1] > 0:
                    band[eqn[k, j + 1] - e + 1, e] = r.cr[c]
                if k < nl and eqn[k + 1, j] > 0:
                    band[2, e] = r.cv[c]
                band[1, e] = r32(sx(a + r.hcof[c]))
                t = sx(res - sx(a * h[c]))
                t = sx(t - r64(sx(r.hcof[c] * r32(h[c]))))
                vec[e] = r32(t)
        if neq == 1:
            if band[1, 1] == 0:
                raise ZeroPivot(i, cell_of[1])
            vec[1] = r32(sx(vec[1] / band[1, 1]))
        elif neq >= 2:
            solve_band(band, vec, neq, r.nbandw, sx, i, cell_of)
        for j in range(1, nc + 1):
            for k in range(1, nl + 1):
                e = eqn[k, j]
                if e == 0:
                    continue
                dh = vec[e] * r.accl
                h[j, i, k] = r64(h[j, i, k] + dh)
                # the largest magnitude is compared at full precision within a column and
                # narrowed to 32 bits when the column is done
                if abs(dh) > chgmax:
                    chgmax = abs(dh)
                    chgsigned = r32(dh)
                    loc = (k, i, j)
            chgmax = r32(chgmax)
    r.hchg = getattr(r, 'hchg', {})
    r.hchg[r.kiter] = (chgsigned, loc)
    r.convflag = 1 if chgmax <= r.hclose else 0
    report(r)


def neighbours(r, j, i, k):
    """The neighbours inside the grid, in the order left, right, back, front, upper, lower, each
    with the conductance of the face between them (held by the cell of lower index)."""
    m = r.m
    out = []
    if j > 1:
        out.append(((j - 1, i, k), r.cr[j - 1, i, k]))
    if j < m['ncol']:
        out.append(((j + 1, i, k), r.cr[j, i, k]))
    if i > 1:
        out.append(((j, i - 1, k), r.cc[j, i - 1, k]))
    if i < m['nrow']:
        out.append(((j, i + 1, k), r.cc[j, i, k]))
    if k > 1:
        out.append(((j, i, k - 1), r.cv[j, i, k - 1]))
    if k < m['nlay']:
        out.append(((j, i, k + 1), r.cv[j, i, k]))
    return out


def solve_band(a, b, neq, nbandw, sx, slice_row, cell_of):
    """Gaussian elimination without pivoting on the upper band a[(m, n)], then back substitution;
    the solution replaces b."""
    for n in range(1, neq):
        if a[1, n] == 0:
            raise ZeroPivot(slice_row, cell_of[n])
        c = sx(F(1) / a[1, n])
        for l in range(1, nbandw):
            if n + l > neq:
                break
            cb = sx(a[l + 1, n] * c)
            for mm in range(l, nbandw):
                a[mm - l + 1, n + l] = r32(sx(a[mm - l + 1, n + l] - sx(cb * a[mm + 1, n])))
            b[n + l] = r32(sx(b[n + l] - sx(cb * b[n])))
    if a[1, neq] == 0:
        raise ZeroPivot(slice_row, cell_of[neq])
    b[neq] = r32(sx(b[neq] / a[1, neq]))
    for n in range(neq - 1, 0, -1):
        s = F(0)
        for mm in range(1, min(nbandw - 1, neq - n) + 1):
            s = sx(s + sx(a[mm + 1, n] * b[n + mm]))
        b[n] = r32(sx(sx(b[n] - s) / a[1, n]))


def report(r):
    if r.convflag == 0 and r.kiter != r.itermax:
        return
    if r.kstp == 1:
        r.w("('0')")
    r.w("(1X,I5,' ITERATIONS FOR TIME STEP',I4,' IN STRESS PERIOD',I3)", r.kiter, r.kstp, r.kper)
    if r.convflag == 0 or r.kstp == r.nstp or r.kstp % r.iprsor == 0:
        r.w(TABLE_TITLE)
        items = []
        for n in range(1, r.kiter + 1):
            chg, (lk, li, lj) = r.hchg[n]
            items += [chg, lk, li, lj]
        r.w(TABLE_ROWS, *items)
        r.w("('0')")
