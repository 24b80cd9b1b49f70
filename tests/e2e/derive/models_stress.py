"""The table of end-to-end models of the six stress packages, each run with the flow package and
the first solver.

    python3 models_stress.py            writes every model folder of this table
    python3 models_stress.py NAME ...   writes only the models named

The models are derived as those of models.py are (run.py with the packages of stress.py, twice,
with the solver's intermediates in extended and in 64-bit precision; written only when both give
the same bytes).
"""
import os
import sys

import models
from models import base, sip, STOP, failing
from run import RealArr as R, IntArr as I

STRESS_TABLE = []

UNITS = {'wel': 12, 'drn': 13, 'riv': 14, 'evt': 15, 'ghb': 17, 'rch': 18}
ELEMENT = {'wel': 2, 'drn': 3, 'riv': 4, 'evt': 5, 'ghb': 7, 'rch': 8}
# the order in which the run first reads each input file: basic package, flow package, the
# stress packages in allotment order, the solver, output control
ARG_ORDER = ('basic.dat', 'bcf.dat', 'wel.dat', 'drn.dat', 'rch.dat', 'evt.dat', 'riv.dat', 'ghb.dat',
             'sip.dat', 'oc.dat')


def model(name):
    def register(fn):
        models.MODEL_TABLE[name] = fn
        STRESS_TABLE.append(name)
        return fn
    return register


def iunit(*tags):
    u = {1: 11, 9: 19, 12: 22}
    for t in tags:
        u[ELEMENT[t]] = UNITS[t]
    return u


def every_step(nsteps, icbcfl=1):
    """Output control: every step prints the heads of every layer and the budget; cell-by-cell
    flows on (icbcfl a number, or one per step)."""
    flags = icbcfl if isinstance(icbcfl, list) else [icbcfl] * nsteps
    return {'head': (0, 0, 0, 0), 'steps': [(0, 1, 1, f, [[1, 0, 0, 0]]) for f in flags]}


def steady_periods(n):
    """n steady periods of one step each, of lengths 1, 2, 4, ... so that every cumulative
    volume shows which periods it holds."""
    return [('%d.0' % (2 ** p), 1, '1.0') for p in range(n)]


# ---------------------------------------------------------------------------------------------
# The list packages on a grid of two layers of two rows and three columns, steady state:
#   layer 1  IBOUND  -1  1  1      layer 2  IBOUND  1  1  1
#                     1  1  0                       1  1 -1
# a constant head of 10 in the first cell of layer 1 and of 4 in the last cell of layer 2, a
# no-flow cell at the end of the second row of layer 1; transmissivity 100 and 50, vertical
# conductance 0.05 per unit area (5 per cell), cells of 10 by 10.
def list_grid(title, tags, periods, oc, files=None, **kw):
    m = base(
        title=title, nlay=2, nrow=2, ncol=3, nper=len(periods), itmuni=4, iunit=iunit(*tags),
        hnoflo='-99.0', periods=periods,
        ibound=[I(rows=[[-1, 1, 1], [1, 1, 0]]), I(rows=[[1, 1, 1], [1, 1, -1]])],
        strt=[R(rows=[['10.0', '8.0', '8.0'], ['8.0', '8.0', '8.0']]),
              R(rows=[['8.0', '8.0', '8.0'], ['8.0', '8.0', '4.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0, 0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(sf1=R(cnst='0.001'), tran=R(cnst='100.0'), vcont=R(cnst='0.05')),
                         dict(sf1=R(cnst='0.0005'), tran=R(cnst='50.0'))]),
        sip=sip(hclose='0.0001'), oc=oc, files=files or {})
    m.update(kw)
    return m


# Per package: the entries of the three variants.
#  saved:   the two sides of the package's rule (a well injecting and one withdrawing; a drain
#           below the head and one above it; a reach with the head above its bottom and one with
#           the head below it; a boundary head above the cell's head and one below it).
#  printed: entries on the edges of the grid (the corners of layer 2 row 1 column 3 and of
#           layer 1 row 2 column 1), two entries in the cell of layer 1 row 2 column 1, an entry
#           at the constant head and one at the no-flow cell (passed over), and an entry whose
#           rate is 0; the count equals the maximum.
#  quiet:   one entry in the middle of the grid.
LIST_ENTRIES = {
    'wel': dict(
        saved=[(1, 1, 2, '-30.0'), (2, 2, 1, '12.5')],
        printed=[(2, 1, 3, '-20.0'), (1, 2, 1, '-5.0'), (1, 2, 1, '8.0'), (1, 1, 1, '-99.0'), (1, 2, 3, '-99.0'),
                 (2, 2, 2, '0.0')],
        quiet=[(1, 2, 2, '-15.0')]),
    'drn': dict(
        saved=[(1, 1, 3, '6.0', '20.0'), (2, 1, 2, '11.0', '20.0')],
        printed=[(2, 1, 3, '5.0', '10.0'), (1, 2, 1, '6.0', '10.0'), (1, 2, 1, '7.0', '10.0'),
                 (1, 1, 1, '0.0', '10.0'), (1, 2, 3, '0.0', '10.0'), (2, 2, 2, '20.0', '10.0')],
        quiet=[(1, 2, 2, '7.0', '30.0')]),
    'riv': dict(
        saved=[(1, 2, 2, '9.0', '15.0', '7.5'), (2, 1, 3, '12.0', '15.0', '10.5')],
        printed=[(2, 1, 3, '7.0', '10.0', '5.0'), (1, 2, 1, '9.0', '10.0', '8.5'), (1, 2, 1, '9.0', '5.0', '9.5'),
                 (1, 1, 1, '20.0', '10.0', '0.0'), (1, 2, 3, '20.0', '10.0', '0.0'), (2, 2, 2, '8.0', '0.0', '1.0')],
        quiet=[(1, 2, 2, '9.5', '30.0', '6.0')]),
    'ghb': dict(
        saved=[(1, 1, 3, '12.0', '4.0'), (2, 2, 2, '2.0', '4.0')],
        printed=[(2, 1, 3, '3.0', '10.0'), (1, 2, 1, '12.0', '2.0'), (1, 2, 1, '1.0', '2.0'),
                 (1, 1, 1, '0.0', '10.0'), (1, 2, 3, '0.0', '10.0'), (2, 2, 2, '7.0', '0.0')],
        quiet=[(1, 2, 2, '9.5', '30.0')]),
}
LIST_NAMES = {'wel': 'WELLS', 'drn': 'DRAINS', 'riv': 'RIVER REACHES', 'ghb': 'HEAD-DEPENDENT BOUNDARIES'}


def list_saved(tag):
    """Cell-by-cell flows saved (a positive code); the second and third periods reuse the first
    period's entries, and the second has the cell-by-cell flag off, so it saves nothing."""
    e = LIST_ENTRIES[tag]['saved']
    m = list_grid(('%s SAVED CELL BY CELL' % LIST_NAMES[tag], 'LIST REUSED, NOTHING SAVED WITH THE FLAG OFF'),
                  [tag], steady_periods(3), every_step(3, icbcfl=[1, 0, 1]), files={40: 'stress.cbc'})
    m[tag] = dict(max=3, cbc=40, periods=[e, -1, -1])
    return m


def list_printed(tag):
    """Cell-by-cell flows printed (a negative code): one line per entry at a variable head in the
    first period; the second period reuses the list with the cell-by-cell flag off, so no lines."""
    e = LIST_ENTRIES[tag]['printed']
    m = list_grid(('%s PRINTED, ENTRIES ON THE EDGES' % LIST_NAMES[tag], 'TWO IN A CELL, ONE AT A CONSTANT HEAD, ONE OFF'),
                  [tag], steady_periods(2), every_step(2, icbcfl=[1, 0]))
    m[tag] = dict(max=len(e), cbc=-1, periods=[e, -1])
    return m


def list_quiet(tag):
    """Code 0 with the cell-by-cell flag on: nothing printed or saved.  A negative count in the
    first period (no entries yet), a count of 0, then one entry."""
    e = LIST_ENTRIES[tag]['quiet']
    m = list_grid(('%s, CELL-BY-CELL CODE 0' % LIST_NAMES[tag], 'REUSE BEFORE ANY LIST, A COUNT OF 0, ONE ENTRY'),
                  [tag], steady_periods(3), every_step(3))
    m[tag] = dict(max=2, cbc=0, periods=[-1, 0, e])
    return m


for _tag in LIST_ENTRIES:
    model('%s_saved' % _tag)(lambda t=_tag: list_saved(t))
    model('%s_printed' % _tag)(lambda t=_tag: list_printed(t))
    model('%s_code_zero' % _tag)(lambda t=_tag: list_quiet(t))


# ---------------------------------------------------------------------------------------------
# The areal packages on a grid of two layers of two rows and three columns, steady state, chosen
# so that every column shows one way of finding its receiving cell:
#   layer 1  IBOUND  -1  1  0      layer 2  IBOUND  1  1  1
#                     1  0  0                       1 -1  0
# column 1 row 1: a constant head on top of a variable head; column 2 row 1 and column 1 row 2:
# a variable head on top; column 3 row 1: no flow above a variable head; column 2 row 2: no flow
# above a constant head; column 3 row 2: no flow in both layers.
def areal_grid(title, tags, periods, oc, files=None, **kw):
    m = base(
        title=title, nlay=2, nrow=2, ncol=3, nper=len(periods), itmuni=4, iunit=iunit(*tags),
        hnoflo='-99.0', periods=periods,
        ibound=[I(rows=[[-1, 1, 0], [1, 0, 0]]), I(rows=[[1, 1, 1], [1, -1, 0]])],
        strt=[R(rows=[['10.0', '10.0', '10.0'], ['10.0', '10.0', '10.0']]),
              R(rows=[['10.0', '10.0', '10.0'], ['10.0', '5.0', '10.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0, 0], aniso=R(cnst='1.0'), delr=R(rows=['10.0', '20.0', '10.0']),
                 delc=R(cnst='10.0'),
                 layers=[dict(tran=R(cnst='100.0'), vcont=R(cnst='0.05')), dict(tran=R(cnst='50.0'))]),
        sip=sip(hclose='0.0001'), oc=oc, files=files or {})
    m.update(kw)
    return m


RECH_ROWS = [['0.01', '0.02', '0.03'], ['-0.005', '0.04', '0.05']]


@model('rch_option1_saved')
def _():
    """Recharge to the top layer, saved: none in the first period (the array reused before it was
    ever read); read per cell in the second (one negative value, out of the aquifer); reused in the
    third, with the cell areas applied once, and not saved (the cell-by-cell flag is off).  Only
    the variable heads on top receive it."""
    m = areal_grid(('RECHARGE TO THE TOP LAYER, SAVED', 'REUSED BEFORE READ, READ, REUSED'), ['rch'],
                   steady_periods(3), every_step(3, icbcfl=[1, 1, 0]), files={45: 'recharge.cbc'})
    m['rch'] = dict(opt=1, cbc=45, periods=[dict(rech=None, ignored=-1), dict(rech=R(rows=RECH_ROWS), ignored=7),
                                            dict(rech=None, ignored=0)])
    return m


@model('rch_option2_code_negative')
def _():
    """Recharge to the layer that IRCH names per column, with a negative code (nothing printed or
    saved): first to layer 2 in some columns (one of them the constant head of column 2 row 2),
    then, with the rate reused and IRCH read again as a constant, to layer 1 everywhere."""
    m = areal_grid(('RECHARGE TO A LAYER PER COLUMN', 'CELL-BY-CELL CODE BELOW 0: NOTHING PRINTED'), ['rch'],
                   steady_periods(2), every_step(2))
    m['rch'] = dict(opt=2, cbc=-1, periods=[dict(rech=R(cnst='0.02'), irch=I(rows=[[2, 1, 2], [1, 2, 1]])),
                                            dict(rech=None, irch=I(cnst=1))])
    return m


@model('rch_option3_code_zero')
def _():
    """Recharge to the highest cell of each column that is not no-flow, when it is a variable
    head; code 0.  The array is read and printed, reused, then read again as a constant."""
    m = areal_grid(('RECHARGE TO THE HIGHEST ACTIVE CELL', 'READ AND PRINTED, REUSED, READ AS A CONSTANT'), ['rch'],
                   steady_periods(3), every_step(3))
    m['rch'] = dict(opt=3, cbc=0, periods=[dict(rech=R(rows=RECH_ROWS, iprn=0), ignored=-1), dict(rech=None),
                                           dict(rech=R(cnst='0.001'))])
    return m


# EVT1 on one row of six cells between constant heads of 10 and 9, ET from the four between.
def et_row(title, periods, oc, files=None, **kw):
    m = base(
        title=title, nlay=1, nrow=1, ncol=6, nper=len(periods), itmuni=4, iunit=iunit('evt'),
        periods=periods, ibound=[I(rows=[[-1, 1, 1, 1, 1, -1]])],
        strt=[R(rows=[['10.0', '10.0', '10.0', '10.0', '10.0', '9.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(tran=R(cnst='100.0'))]),
        sip=sip(hclose='0.0001'), oc=oc, files=files or {})
    m.update(kw)
    return m


@model('evt_option1_saved')
def _():
    """ET from the top layer, saved.  First period: every array reused before it was read, so
    all are zero and every head stands above the surface, at the rate 0 (saved as the negation of
    0).  Second period: column 2 has its head above the surface (the full rate), column 3 within
    the extinction depth (the linear part), column 4 deeper than it (none), column 5 below a
    surface with extinction depth 0 (none, and no division).  Third period: all reused."""
    m = et_row(('ET FROM THE TOP LAYER, SAVED', 'ABOVE THE SURFACE, WITHIN THE DEPTH, BELOW IT'), steady_periods(3),
               every_step(3), files={46: 'et.cbc'})
    m['evt'] = dict(opt=1, cbc=46, periods=[
        dict(surf=None, evtr=None, exdp=None, ignored=-1),
        dict(surf=R(rows=[['0.0', '8.0', '10.5', '14.0', '12.0', '0.0']]), evtr=R(cnst='0.05'),
             exdp=R(rows=[['1.0', '1.0', '2.0', '2.0', '0.0', '1.0']]), ignored=3),
        dict(surf=None, evtr=None, exdp=None, ignored=0)])
    return m


@model('evt_option2_code_negative')
def _():
    """ET from the layer that IEVT names per column, with a negative code (nothing printed or
    saved), on the grid of the recharge models; the second period reuses all four arrays."""
    m = areal_grid(('ET FROM A LAYER PER COLUMN', 'CELL-BY-CELL CODE BELOW 0, ALL ARRAYS REUSED'), ['evt'],
                   steady_periods(2), every_step(2))
    m['evt'] = dict(opt=2, cbc=-1, periods=[
        dict(surf=R(rows=[['12.0', '9.5', '9.0'], ['9.0', '12.0', '12.0']]), evtr=R(rows=[['0.02', '0.01', '0.04'], ['0.03', '0.05', '0.05']]),
             exdp=R(cnst='3.0'), ievt=I(rows=[[2, 1, 2], [1, 2, 1]])),
        dict(surf=None, evtr=None, exdp=None, ievt=None)])
    return m


@model('evt_code_zero')
def _():
    """ET with code 0 and a negative extinction depth: no ET below the surface, the full rate at
    or above it; the arrays are constants, read again in the second period with a surface that
    lies below every head."""
    m = et_row(('ET WITH A NEGATIVE EXTINCTION DEPTH', 'ONLY HEADS AT OR ABOVE THE SURFACE EVAPORATE'),
               steady_periods(2), every_step(2))
    m['evt'] = dict(opt=1, cbc=0, periods=[
        dict(surf=R(cnst='11.0'), evtr=R(cnst='0.01'), exdp=R(cnst='-1.0')),
        dict(surf=R(cnst='2.0'), evtr=R(cnst='0.01'), exdp=R(cnst='-1.0'))])
    return m


# ---------------------------------------------------------------------------------------------
@model('stress_all_packages')
def _():
    """All six packages with the transient flow package on the grid of the list models, two time
    steps; every term saved on one unit with the flow package's records, and the budget table
    holding its eight entries in the driver's order."""
    tags = ['wel', 'drn', 'rch', 'evt', 'riv', 'ghb']
    m = list_grid(('ALL SIX STRESS PACKAGES, TRANSIENT', 'EVERY TERM SAVED ON ONE UNIT'), tags,
                  [('10.0', 2, '1.5')], every_step(2), files={30: 'budget.cbc'})
    m['bcf'].update(steady=0, cbc=30)
    m['wel'] = dict(max=1, cbc=30, periods=[[(1, 1, 2, '-30.0')]])
    m['drn'] = dict(max=1, cbc=30, periods=[[(1, 1, 3, '6.0', '20.0')]])
    m['rch'] = dict(opt=3, cbc=30, periods=[dict(rech=R(cnst='0.01'))])
    m['evt'] = dict(opt=1, cbc=30, periods=[dict(surf=R(cnst='9.0'), evtr=R(cnst='0.02'), exdp=R(cnst='2.0'))])
    m['riv'] = dict(max=1, cbc=30, periods=[[(2, 1, 3, '12.0', '15.0', '10.5')]])
    m['ghb'] = dict(max=1, cbc=30, periods=[[(2, 2, 2, '2.0', '4.0')]])
    return m


@model('stress_two_units')
def _():
    """Cell-by-cell output on two units and on the listing at once: the flow package and the
    drains print, the wells and the boundaries save on one unit and the reaches on another.  The
    units take their file names in the order of their first write (the wells' unit before the
    reaches'), and the wells' and the boundaries' records share one file."""
    m = list_grid(('FLOWS PRINTED AND SAVED ON TWO UNITS', 'WELLS AND BOUNDARIES SHARE A UNIT'),
                  ['wel', 'drn', 'riv', 'ghb'], steady_periods(2), every_step(2),
                  files={41: 'wells_bounds.cbc', 40: 'reaches.cbc'})
    m['bcf']['cbc'] = -1
    m['wel'] = dict(max=2, cbc=41, periods=[LIST_ENTRIES['wel']['saved'], -1])
    m['drn'] = dict(max=2, cbc=-1, periods=[LIST_ENTRIES['drn']['saved'], -1])
    m['riv'] = dict(max=2, cbc=40, periods=[LIST_ENTRIES['riv']['saved'], -1])
    m['ghb'] = dict(max=2, cbc=41, periods=[LIST_ENTRIES['ghb']['saved'], -1])
    return m


@model('stress_exact_heads')
def _():
    """No solver: no iteration runs, the step ends unconverged and every budget is formed on the
    starting heads as read, which stand exactly where the packages' rules change.  One layer of
    two rows of four cells, all heads 10 but 9.5 in the last cell of row 2, a constant head in the
    first cell.  ET: a head exactly at the surface (the full rate), a depth exactly equal to the
    extinction depth (none), the linear part, an extinction depth of 0 below the surface (none), a
    negative rate above the surface (it lowers the outflow), a negative extinction depth at the
    surface (the full rate) and below it (none).  Drains exactly at the head (passed over) and one
    below it; a reach whose bottom is exactly the head, one above its bottom and one at its stage
    (rate 0); a boundary at the cell's head (rate 0) and one above it; a well of rate 0."""
    m = base(title=('EVERY RULE AT ITS EDGE, ON THE STARTING HEADS', 'NO SOLVER: ONE STEP, NOT CONVERGED'),
             nlay=1, nrow=2, ncol=4, itmuni=0, iunit={k: v for k, v in iunit('wel', 'drn', 'rch', 'evt', 'riv', 'ghb').items()
                                                       if k != 9},
             ibound=[I(rows=[[-1, 1, 1, 1], [1, 1, 1, 1]])],
             strt=[R(rows=[['10.0', '10.0', '10.0', '10.0'], ['10.0', '10.0', '10.0', '9.5']])],
             bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                      layers=[dict(tran=R(cnst='100.0'))]),
             oc=every_step(1), files={47: 'exact.cbc'})
    m['wel'] = dict(max=2, cbc=-1, periods=[[(1, 2, 2, '0.0'), (1, 1, 2, '-1.5')]])
    m['drn'] = dict(max=3, cbc=-1, periods=[[(1, 1, 2, '10.0', '2.0'), (1, 1, 3, '9.0', '2.0'), (1, 2, 4, '9.5', '2.0')]])
    m['rch'] = dict(opt=1, cbc=47, periods=[dict(rech=R(cnst='0.001'))])
    m['evt'] = dict(opt=1, cbc=47, periods=[dict(
        surf=R(rows=[['10.0', '10.0', '12.0', '11.0'], ['10.5', '9.0', '10.0', '10.0']]),
        evtr=R(rows=[['0.01', '0.01', '0.01', '0.01'], ['0.01', '-0.01', '0.01', '0.01']]),
        exdp=R(rows=[['1.0', '1.0', '2.0', '4.0'], ['0.0', '1.0', '-1.0', '-1.0']]))])
    m['riv'] = dict(max=3, cbc=-1, periods=[[(1, 1, 4, '11.0', '3.0', '10.0'), (1, 2, 1, '12.0', '3.0', '9.0'),
                                             (1, 2, 2, '10.0', '3.0', '5.0')]])
    m['ghb'] = dict(max=3, cbc=47, periods=[[(1, 2, 3, '10.0', '4.0'), (1, 2, 4, '10.5', '4.0'), (1, 1, 1, '10.5', '4.0')]])
    return m


@model('stress_cell_goes_dry')
def _():
    """An unconfined top layer over a confined one, one row of three columns, steady state: a
    well pumps the top cell of column 3 dry.  From the iteration in which it goes dry the cell is
    no flow: the well and the drain in it are passed over, ET from the top layer finds no cell
    there, and recharge to the highest active cell goes to the cell below it."""
    m = base(title=('A WELL PUMPS ITS CELL DRY', 'RECHARGE MOVES DOWN, WELL, DRAIN AND ET STOP'),
             nlay=2, nrow=1, ncol=3, itmuni=4, iunit=iunit('wel', 'drn', 'rch', 'evt'),
             ibound=[I(rows=[[1, 1, 1]]), I(rows=[[-1, 1, 1]])],
             strt=[R(rows=[['6.5', '6.5', '6.5']]), R(rows=[['6.0', '6.0', '6.0']])],
             bcf=dict(steady=1, cbc=0, laycon=[1, 0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                      layers=[dict(hy=R(cnst='10.0'), bot=R(cnst='5.0'), vcont=R(cnst='0.1')),
                              dict(tran=R(cnst='100.0'))]),
             sip=sip(hclose='0.0001'), oc=every_step(1))
    m['wel'] = dict(max=1, cbc=-1, periods=[[(1, 1, 3, '-30.0')]])
    m['drn'] = dict(max=1, cbc=-1, periods=[[(1, 1, 3, '4.0', '1.0')]])
    m['rch'] = dict(opt=3, cbc=0, periods=[dict(rech=R(cnst='0.001'))])
    m['evt'] = dict(opt=1, cbc=0, periods=[dict(surf=R(cnst='9.0'), evtr=R(cnst='0.001'), exdp=R(cnst='5.0'))])
    return m


@model('riv_maximum_zero')
def _():
    """A maximum of 0 takes no element of the work array, and a count of 0 runs."""
    m = list_grid(('NO ROOM FOR ANY REACH', 'A COUNT OF 0 RUNS'), ['riv'], steady_periods(1), every_step(1))
    m['riv'] = dict(max=0, cbc=40, periods=[0])
    return m


@model('stress_work_array_too_small')
def _():
    """One row of 5000 cells: the basic and flow packages fit in the work array (45006
    elements), the wells and drains fill it exactly (49990, then 50000: no warning), the recharge
    arrays cross its end and the other packages' arrays lie beyond it; each of these prints its
    warning in its own wording, and the run stops after the last allotment."""
    m = base(title=('A WORK ARRAY TOO SMALL FOR THE STRESS PACKAGES', ''), nlay=1, nrow=1, ncol=5000,
             iunit=iunit('wel', 'drn', 'rch', 'evt', 'riv', 'ghb'), bcf=dict(steady=1, cbc=0, laycon=[0]), sip=sip())
    m['wel'] = dict(max=1246, cbc=0, periods=[])
    m['drn'] = dict(max=2, cbc=0, periods=[])
    m['rch'] = dict(opt=1, cbc=0, periods=[])
    m['evt'] = dict(opt=1, cbc=0, periods=[])
    m['riv'] = dict(max=1, cbc=0, periods=[])
    m['ghb'] = dict(max=1, cbc=0, periods=[])
    return m


# ---------------------------------------------------------------------------------------------
# Input checks that stop the run (status 0).
def too_many(tag, mx, counts):
    m = list_grid(('%s: A COUNT ABOVE THE MAXIMUM' % LIST_NAMES[tag], ''), [tag], steady_periods(len(counts)),
                  every_step(len(counts), icbcfl=0))
    m[tag] = dict(max=mx, cbc=0, periods=[LIST_ENTRIES[tag]['quiet'] if c == 1 else c for c in counts])
    return m


@model('wel_count_above_maximum')
def _():
    return too_many('wel', 1, [2])


@model('drn_count_above_maximum')
def _():
    """The first period is accepted; the second asks for more drains than allotted."""
    return too_many('drn', 1, [1, 3])


@model('riv_count_above_maximum')
def _():
    """No room for any reach: a maximum of 0 takes no element, and a count of 1 stops."""
    return too_many('riv', 0, [1])


@model('ghb_count_above_maximum')
def _():
    return too_many('ghb', 2, [-1, 5])


@model('rch_illegal_option')
def _():
    m = areal_grid(('RECHARGE OPTION 4', ''), ['rch'], steady_periods(1), every_step(1))
    m['rch'] = dict(opt=4, cbc=0, periods=[])
    return m


@model('evt_illegal_option')
def _():
    m = et_row(('ET OPTION 3', ''), steady_periods(1), every_step(1))
    m['evt'] = dict(opt=3, cbc=0, periods=[])
    return m


# ---------------------------------------------------------------------------------------------
# Bad input that must end the run with status 1 and one message line.
OUTSIDE = {'wel': (1, 1, 4, '-1.0'), 'drn': (1, 0, 2, '1.0', '1.0'), 'riv': (3, 1, 2, '9.0', '1.0', '1.0'),
           'ghb': (1, 2, -1, '9.0', '1.0')}


def outside(tag):
    m = list_grid(('%s: AN ENTRY OUTSIDE THE GRID' % LIST_NAMES[tag], ''), [tag], steady_periods(1), every_step(1))
    m[tag] = dict(max=2, cbc=0, periods=[LIST_ENTRIES[tag]['quiet'] + [OUTSIDE[tag]]])
    return failing(m)


def negative_maximum(tag):
    m = list_grid(('%s: A NEGATIVE MAXIMUM' % LIST_NAMES[tag], ''), [tag], steady_periods(1), every_step(1))
    m[tag] = dict(max=-1, cbc=0, periods=[0])
    return failing(m)


for _tag in LIST_ENTRIES:
    model('%s_entry_outside_grid' % _tag)(lambda t=_tag: outside(t))
    model('%s_negative_maximum' % _tag)(lambda t=_tag: negative_maximum(t))


@model('rch_layer_index_outside')
def _():
    m = areal_grid(('RECHARGE LAYER INDEX 0', ''), ['rch'], steady_periods(1), every_step(1))
    m['rch'] = dict(opt=2, cbc=0, periods=[dict(rech=R(cnst='0.01'), irch=I(rows=[[1, 1, 2], [0, 2, 1]]))])
    return failing(m)


@model('rch_layer_index_never_read')
def _():
    m = areal_grid(('RECHARGE LAYER INDEX REUSED BEFORE READ', ''), ['rch'], steady_periods(1), every_step(1))
    m['rch'] = dict(opt=2, cbc=0, periods=[dict(rech=R(cnst='0.01'), irch=None)])
    return failing(m)


@model('evt_layer_index_outside')
def _():
    m = areal_grid(('ET LAYER INDEX 3 OF 2 LAYERS', ''), ['evt'], steady_periods(1), every_step(1))
    m['evt'] = dict(opt=2, cbc=0, periods=[dict(surf=R(cnst='12.0'), evtr=R(cnst='0.01'), exdp=R(cnst='3.0'),
                                                ievt=I(rows=[[1, 3, 2], [1, 2, 1]]))])
    return failing(m)


@model('evt_layer_index_never_read')
def _():
    m = areal_grid(('ET LAYER INDEX REUSED BEFORE READ', ''), ['evt'], steady_periods(1), every_step(1))
    m['evt'] = dict(opt=2, cbc=0, periods=[dict(surf=R(cnst='12.0'), evtr=R(cnst='0.01'), exdp=R(cnst='3.0'),
                                                ievt=None)])
    return failing(m)


# ---------------------------------------------------------------------------------------------
def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def write_model(name):
    m, r = models.derive(name)
    if m.get('fails'):
        assert getattr(r, 'faults', None), '%s: the reference met no fault' % name
    folder = os.path.join(models.MODELS, name)
    os.makedirs(os.path.join(folder, 'expected'), exist_ok=True)
    files = r.input_files()
    for fname, data in files.items():
        write(os.path.join(folder, fname), data)
    args = ['listing.lst'] + [f for f in ARG_ORDER if f in files] + [m['files'][u] for u in r.saves]
    with open(os.path.join(folder, 'args'), 'w') as f:
        f.write(''.join(a + '\n' for a in args))
    expected = os.path.join(folder, 'expected')
    if m.get('fails'):
        # the message is worded by the program: only the status and its one line are fixed
        write(os.path.join(expected, '.stdout'), b'')
        write(os.path.join(expected, '.stderr-prefix'), b'')
        with open(os.path.join(folder, 'status'), 'w') as f:
            f.write('1\n')
    else:
        write(os.path.join(expected, 'listing.lst'), r.listing())
        for unit, save in r.saves.items():
            write(os.path.join(expected, m['files'][unit]), save.whole())
        write(os.path.join(expected, '.stdout'), STOP)
        write(os.path.join(expected, '.stderr'), b'')
    print('wrote', name)


if __name__ == '__main__':
    for name in sys.argv[1:] or STRESS_TABLE:
        write_model(name)
