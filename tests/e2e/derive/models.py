"""The table of end-to-end models of the flow package and the first solver.

    python3 models.py            writes every model folder under tests/e2e/models/
    python3 models.py NAME ...   writes only the models named

Each model is a description (see run.py) from which the input files are written and the
listing and save files derived.  The solver's intermediate results are derived twice, carried in
extended precision and in 64-bit precision; a model is written only when both give the same
bytes, so that no expected byte depends on more precision than the solver's text fixes.
"""
import os
import sys
import copy

from run import Run, RealArr as R, IntArr as I

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.join(HERE, '..', 'models')

STOP = b'Stop - Program terminated.\r\n'


def base(**kw):
    m = dict(title=('', ''), nlay=1, nrow=1, ncol=1, nper=1, itmuni=0,
             iunit={1: 11, 9: 19}, sepbuff=0, savestart=0, hnoflo='0.0',
             periods=[('1.0', 1, '1.0')], oc=None, files={})
    m.update(kw)
    return m


def sip(mxiter=50, nparm=5, accl='1.0', hclose='0.001', ipcalc=0, wseed='0.01', iprsip=0):
    return dict(mxiter=mxiter, nparm=nparm, accl=accl, hclose=hclose, ipcalc=ipcalc, wseed=wseed, iprsip=iprsip)


def oc_each_step(steps, head=(0, 0, 0, 0), flags=(1, 0, 0, 0), icbcfl=1):
    """An output-control file with one record per time step: heads printed (and saved when the
    flags say so), the budget printed and cell-by-cell flows on."""
    return {'head': head, 'steps': [(0, 1, 1, icbcfl, [list(flags)]) for _ in range(steps)]}


MODEL_TABLE = {}


def model(name):
    def register(fn):
        MODEL_TABLE[name] = fn
        return fn
    return register


# ---------------------------------------------------------------------------------------------
@model('bcf_confined_steady_row')
def _():
    """One row of four cells, type 0 (confined), steady state: two constant heads at the ends,
    two variable heads between them.  The constant-head flows are printed (a negative
    cell-by-cell code) and the storage entry holds zeros."""
    return base(
        title=('CONFINED LAYER, STEADY STATE, ONE ROW', 'CONSTANT HEADS AT BOTH ENDS; FLOWS PRINTED'),
        nlay=1, nrow=1, ncol=4, iunit={1: 11, 9: 19, 12: 22},
        ibound=[I(rows=[[-1, 1, 1, -1]])], strt=[R(rows=[['10.0', '0.0', '0.0', '2.0']])],
        bcf=dict(steady=1, cbc=-1, laycon=[0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(tran=R(rows=[['100.0', '100.0', '300.0', '100.0']]))]),
        sip=sip(), oc=oc_each_step(1))


# ---------------------------------------------------------------------------------------------
def grid_2x3(code, steady):
    """One layer of two rows and three columns of aquifer type `code`: the first column holds
    constant heads 10 and 9, the other cells start at 5 and fill up (transient) or settle
    (steady state)."""
    kind = 'STEADY STATE' if steady else 'TRANSIENT, TWO STEPS LENGTHENED BY 2'
    return base(
        title=('ONE LAYER OF AQUIFER TYPE %d, %s' % (code, kind), 'TRANSMISSIVITY READ PER CELL, COMPUTED SEED'),
        nlay=1, nrow=2, ncol=3, itmuni=4,
        periods=[('3.0', 2, '2.0')] if not steady else [('1.0', 1, '1.0')],
        ibound=[I(rows=[[-1, 1, 1], [-1, 1, 1]])],
        strt=[R(rows=[['10.0', '5.0', '5.0'], ['9.0', '5.0', '5.0']])],
        bcf=dict(steady=1 if steady else 0, cbc=0, laycon=[code], aniso=R(cnst='1.5'),
                 delr=R(rows=['100.0', '200.0', '100.0'], iprn=0), delc=R(cnst='150.0'),
                 layers=[dict(sf1=R(cnst='0.002'), tran=R(rows=[['50.0', '20.0', '40.0'], ['50.0', '30.0', '10.0']]))]),
        sip=sip(ipcalc=1, nparm=4, hclose='0.0001'))


@model('bcf_confined_transient')
def _():
    return grid_2x3(0, False)


@model('bcf_type_code_5_transient')
def _():
    return grid_2x3(5, False)


@model('bcf_type_code_minus1_steady')
def _():
    return grid_2x3(-1, True)


@model('bcf_confined_steady_grid')
def _():
    return grid_2x3(0, True)


def unconfined_rows(code, steady):
    """Two rows of six cells of aquifer type `code` (1 or 3), conductivity 4, bottoms read per
    cell.  Row 1: column 1 is a constant head of 0 draining the row; column 2 starts half a unit
    above its bottom, so its saturated thickness vanishes as it drains and it goes dry in a later
    iteration; columns 3 and 4 start at 8; column 5 is a constant head of 9; column 6 is a
    constant head below its own bottom, which goes dry in the first iteration.  Row 2 joins the
    two constant heads of 0 and 9 through cells with a deep bottom, so that flow goes on."""
    kind = 'STEADY STATE' if steady else 'TRANSIENT'
    layer = dict(sf1=R(cnst='0.1'), hy=R(cnst='4.0'),
                 bot=R(rows=[['-10.0', '5.0', '0.0', '0.0', '0.0', '4.0'], ['-10.0'] * 6]))
    if code == 3:
        layer.update(sf2=R(cnst='0.2'), top=R(rows=[['20.0', '20.0', '20.0', '7.0', '7.0', '20.0'], ['8.5'] * 6]))
    return base(
        title=('TWO ROWS OF AQUIFER TYPE %d, %s' % (code, kind), 'CELLS GO DRY: VARIABLE HEAD LATER, CONSTANT HEAD AT ONCE'),
        nlay=1, nrow=2, ncol=6, itmuni=1, periods=[('10.0', 1, '1.0')],
        ibound=[I(rows=[[-1, 1, 1, 1, -1, -1], [-1, 1, 1, 1, -1, 1]])],
        strt=[R(rows=[['0.0', '5.5', '8.0', '8.0', '9.0', '3.0'], ['0.0', '8.0', '8.0', '8.0', '9.0', '8.0']])],
        bcf=dict(steady=1 if steady else 0, cbc=0, laycon=[code], aniso=R(cnst='1.0'),
                 delr=R(cnst='10.0'), delc=R(cnst='10.0'), layers=[layer]),
        sip=sip(hclose='0.0001'))


@model('bcf_unconfined_dry_transient')
def _():
    return unconfined_rows(1, False)


@model('bcf_unconfined_dry_steady')
def _():
    return unconfined_rows(1, True)


@model('bcf_convertible_dry_transient')
def _():
    return unconfined_rows(3, False)


@model('bcf_convertible_dry_steady')
def _():
    return unconfined_rows(3, True)


def convertible_below_confined(steady, nstp=4, column=False, cbc=0):
    """Two layers of three cells in one row (or, with `column`, in one column): layer 1
    confined (type 0) with a constant head of 20 in the first cell; layer 2 of type 2 (constant
    transmissivity, convertible storage) with its top at 12, variable heads starting at 14 and a
    constant head of 2 in the third cell.  Layer 2 drains through its third cell; the head of
    its second cell falls through the top within the first time step (the primary coefficient
    for the previous head, the secondary for the current one), and the flow from layer 1 into
    the cells below their top is formed as if their head stood at the top, in both cells'
    equations.  With a cell-by-cell unit the flows and the heads of every step are saved."""
    kind = 'STEADY STATE' if steady else 'TRANSIENT, %d STEPS' % nstp
    shape = (lambda vals: [[v] for v in vals]) if column else (lambda vals: [vals])
    steps = 1 if steady else nstp
    if cbc:
        oc = {'head': (0, 0, 31, 0), 'steps': [(0, 1, 1, 1, [[1, 0, 1, 0]])] * steps}
        files = {30: 'budget.cbc', 31: 'heads.hds'}
    else:
        oc = {'head': (0, 0, 0, 0), 'steps': [(0, 1, 1, 0, [[1, 0, 0, 0]])] * steps}
        files = {}
    return base(
        title=('TYPE 2 LAYER BELOW A CONFINED LAYER, %s' % kind,
               'ONE COLUMN OF THREE ROWS' if column else 'HEADS OF LAYER 2 FALL BELOW ITS TOP'),
        nlay=2, nrow=3 if column else 1, ncol=1 if column else 3, itmuni=0, iunit={1: 11, 9: 19, 12: 22},
        periods=[('20.0', nstp, '1.0')] if not steady else [('1.0', 1, '1.0')],
        ibound=[I(rows=shape([-1, 1, 1])), I(rows=shape([1, 1, -1]))],
        strt=[R(rows=shape(['20.0', '15.0', '15.0'])), R(rows=shape(['14.0', '14.0', '2.0']))],
        bcf=dict(steady=1 if steady else 0, cbc=cbc, laycon=[0, 2], aniso=R(cnst='1.0'),
                 delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(sf1=R(cnst='0.001'), tran=R(cnst='100.0'), vcont=R(cnst='0.01')),
                         dict(sf1=R(cnst='0.1'), tran=R(cnst='2.0'), sf2=R(cnst='0.2'), top=R(cnst='12.0'))]),
        sip=sip(hclose='0.0001'), oc=oc, files=files)


@model('flow_cbc_one_row')
def _():
    return convertible_below_confined(False, nstp=2, cbc=30)


@model('flow_cbc_one_column')
def _():
    return convertible_below_confined(False, nstp=2, column=True, cbc=30)


@model('flow_cbc_one_row_steady')
def _():
    return convertible_below_confined(True, cbc=30)


@model('flow_cbc_one_layer')
def _():
    """One layer of two rows and three columns with a no-flow cell: storage, constant-head and
    the right and front face records, but no lower faces."""
    m = grid_2x3(0, False)
    m.update(title=('ONE LAYER, FLOWS SAVED EVERY STEP', 'A NO-FLOW CELL BESIDE VARIABLE HEADS'),
             iunit={1: 11, 9: 19, 12: 22}, oc={'head': (0, 0, 31, 0), 'steps': [(0, 1, 1, 1, [[1, 0, 1, 0]])] * 2},
             files={30: 'budget.cbc', 31: 'heads.hds'}, ibound=[I(rows=[[-1, 1, 1], [-1, 0, 1]])])
    m['bcf']['cbc'] = 30
    return m


@model('bcf_convertible_top_transient')
def _():
    return convertible_below_confined(False)


@model('bcf_convertible_top_steady')
def _():
    return convertible_below_confined(True)


@model('bcf_removed_cells')
def _():
    """Two rows of three cells, steady state: a variable-head cell and a constant-head cell
    whose transmissivity is 0 (and that have no layer below or above) are removed, get the head
    888.88 and take no part in the flow."""
    return base(
        title=('CELLS THAT NO CONDUCTANCE REACHES', 'ONE VARIABLE HEAD AND ONE CONSTANT HEAD REMOVED'),
        nlay=1, nrow=2, ncol=3, itmuni=3,
        ibound=[I(rows=[[-1, 1, 1], [-1, 1, -1]])],
        strt=[R(rows=[['10.0', '5.0', '5.0'], ['4.0', '5.0', '2.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(tran=R(rows=[['10.0', '10.0', '0.0'], ['0.0', '10.0', '10.0']]))]),
        sip=sip(wseed='0.05', accl='0.0'))


@model('sip_itermax_reached')
def _():
    """The transient grid of two rows with a closure criterion that seven iterations cannot
    meet: the step ends unconverged, its heads and budget are printed, the head-change table
    holds seven entries (two lines) and the run stops before the second stress period."""
    m = grid_2x3(0, False)
    m.update(title=('ITERATION LIMIT REACHED IN THE FIRST STEP', 'THE RUN STOPS AFTER THE STEP\'S OUTPUT'),
             nper=2, periods=[('3.0', 2, '2.0'), ('1.0', 1, '1.0')])
    m['sip'] = sip(mxiter=7, nparm=5, wseed='0.02', hclose='1.0E-9')
    return m


@model('sip_given_seed_print_every_step')
def _():
    """The steady grid of two rows solved with parameters from a given seed and the head-change
    table printed at every time step (interval 1) over two periods."""
    m = grid_2x3(0, True)
    m.update(title=('PARAMETERS FROM A GIVEN SEED', 'HEAD CHANGES PRINTED EVERY TIME STEP'),
             nper=2, periods=[('1.0', 1, '1.0'), ('2.0', 2, '1.0')])
    m['sip'] = sip(nparm=5, wseed='0.05', hclose='0.0001', iprsip=1)
    return m


@model('bcf_more_than_80_layers')
def _():
    """81 layers: the flow package prints its message and the run stops."""
    return base(title=('EIGHTY-ONE LAYERS', ''), nlay=81, bcf=dict(steady=1, cbc=0, laycon=[0] * 81), sip=sip())


@model('bcf_type1_below_top')
def _():
    """Aquifer type 1 in layer 2: the type table ends with that layer's line, then the message,
    then the stop."""
    return base(title=('UNCONFINED LAYER BELOW THE TOP', ''), nlay=3, bcf=dict(steady=1, cbc=0, laycon=[0, 1, 0]),
                sip=sip())


@model('flow_printed_one_column')
def _():
    """The one-column model with the constant-head flows printed instead of saved."""
    m = convertible_below_confined(False, nstp=2, column=True)
    m['oc'] = {'head': (0, 0, 0, 0), 'steps': [(0, 1, 1, 1, [[1, 0, 0, 0]])] * 2}
    m['bcf']['cbc'] = -1
    return m


@model('flow_printed_one_layer')
def _():
    """The one-layer model with a no-flow cell, constant-head flows printed."""
    m = MODEL_TABLE['flow_cbc_one_layer']()
    m.update(oc={'head': (0, 0, 0, 0), 'steps': [(0, 1, 1, 1, [[1, 0, 0, 0]])] * 2}, files={})
    m['bcf']['cbc'] = -9
    return m


@model('flow_cbc_only_flagged_steps')
def _():
    """A cell-by-cell unit with the flag off in the first step and on in the second: the first
    step writes its budget entries and nothing to the unit, the second saves every record."""
    m = convertible_below_confined(False, nstp=2, cbc=30)
    m['oc'] = {'head': (0, 0, 0, 0), 'steps': [(0, 1, 1, 0, [[1, 0, 0, 0]]), (-1, 0, 1, 1, [])]}
    m['files'] = {30: 'budget.cbc'}
    return m


# Bad input: the run must end with exit status 1 and one message line on standard error.
def failing(m):
    m['fails'] = True
    return m


def one_cell_pair(tran2='10.0', steady=1, perlen='1.0', ibound=(-1, 1), **sipargs):
    return base(title=('BAD INPUT', ''), nlay=1, nrow=1, ncol=2, periods=[(perlen, 1, '1.0')],
                ibound=[I(rows=[list(ibound)])], strt=[R(rows=[['10.0', '5.0']])],
                bcf=dict(steady=steady, cbc=0, laycon=[0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'),
                         delc=R(cnst='10.0'), layers=[dict(sf1=R(cnst='0.001'), tran=R(rows=[['10.0', tran2]]))]),
                sip=sip(**sipargs))


@model('bcf_branch_zero_denominator')
def _():
    """Transmissivities of opposite sign in two neighbouring cells: the row conductance would
    divide a nonzero numerator by zero."""
    return failing(one_cell_pair(tran2='-10.0'))


@model('bcf_transient_zero_step')
def _():
    """A transient run whose period length, and so its time step, is 0."""
    return failing(one_cell_pair(steady=0, perlen='0.0'))


@model('sip_no_iteration_parameter')
def _():
    return failing(one_cell_pair(nparm=0))


@model('sip_one_parameter_from_given_seed')
def _():
    return failing(one_cell_pair(nparm=1))


@model('sip_one_parameter_from_computed_seed')
def _():
    return failing(one_cell_pair(nparm=1, ipcalc=1))


@model('sip_seed_zero')
def _():
    return failing(one_cell_pair(wseed='0.0'))


@model('sip_seed_negative')
def _():
    return failing(one_cell_pair(wseed='-0.5'))


@model('sip_computed_seed_without_variable_head')
def _():
    return failing(one_cell_pair(ibound=(-1, -1), ipcalc=1))


@model('sip_zero_pivot')
def _():
    """One variable-head cell alone, steady state: no conductance and no storage term, so its
    pivot is 0."""
    m = one_cell_pair()
    m.update(ncol=1, ibound=[I(rows=[[1]])], strt=[R(rows=[['5.0']])])
    m['bcf']['layers'] = [dict(tran=R(rows=[['10.0']]))]
    return failing(m)


# ---------------------------------------------------------------------------------------------
def derive(name):
    m = MODEL_TABLE[name]()
    if m.get('fails'):
        r = Run(copy.deepcopy(m))
        try:
            r.run()
        except (ZeroDivisionError, AssertionError, ArithmeticError, ValueError, IndexError):
            pass
        return m, r
    runs = [Run(copy.deepcopy(m), mode).run() for mode in ('x', 'd')]
    outs = []
    for r in runs:
        outs.append((r.listing(), {u: f.whole() for u, f in r.saves.items()}))
    if outs[0] != outs[1]:
        raise SystemExit('%s: the bytes depend on the precision of the solver\'s intermediates' % name)
    return m, runs[0]


def write_model(name):
    m, r = derive(name)
    folder = os.path.join(MODELS, name)
    os.makedirs(os.path.join(folder, 'expected'), exist_ok=True)
    files = r.input_files()
    for fname, data in files.items():
        with open(os.path.join(folder, fname), 'wb') as f:
            f.write(data)
    args = ['listing.lst', 'basic.dat']
    for element, fname in ((1, 'bcf.dat'), (9, 'sip.dat'), (12, 'oc.dat')):
        if m['iunit'].get(element, 0) > 0:
            args.append(fname)
    for unit in r.saves:
        args.append(m['files'][unit])
    with open(os.path.join(folder, 'args'), 'w') as f:
        f.write(''.join(a + '\n' for a in args))
    if m.get('fails'):
        # the message is worded by the program: only the status and its one line are fixed
        for fname, data in (('.stdout', b''), ('.stderr-prefix', b'')):
            with open(os.path.join(folder, 'expected', fname), 'wb') as f:
                f.write(data)
        with open(os.path.join(folder, 'status'), 'w') as f:
            f.write('1\n')
        print('wrote', name)
        return
    with open(os.path.join(folder, 'expected', 'listing.lst'), 'wb') as f:
        f.write(r.listing())
    for unit, save in r.saves.items():
        with open(os.path.join(folder, 'expected', m['files'][unit]), 'wb') as f:
            f.write(save.whole())
    with open(os.path.join(folder, 'expected', '.stdout'), 'wb') as f:
        f.write(STOP)
    with open(os.path.join(folder, 'expected', '.stderr'), 'wb') as f:
        f.write(b'')
    print('wrote', name)


if __name__ == '__main__':
    for name in sys.argv[1:] or MODEL_TABLE:
        write_model(name)
