"""The table of end-to-end models of slice-successive overrelaxation, alone and beside the strongly
implicit procedure.

    python3 models_sor.py            writes every model folder of this table under tests/e2e/models/
    python3 models_sor.py NAME ...   writes only the models named

The models are described and derived as those of models.py (see run.py for the description and
sor1.py for the package); each is derived with the solvers' intermediates in extended and in 64-bit
precision and written only when both give the same bytes.
"""
import os
import sys

import models
from models import MODEL_TABLE, base, sip, failing
from run import RealArr as R, IntArr as I

SOR_MODELS = []


def model(name):
    SOR_MODELS.append(name)
    return models.model(name)


def sor(mxiter=50, accl='1.0', hclose='0.001', iprsor=0):
    return dict(mxiter=mxiter, accl=accl, hclose=hclose, iprsor=iprsor)


def sor_base(**kw):
    kw.setdefault('iunit', {1: 11, 11: 21})
    m = base(**kw)
    m.setdefault('sor', sor())
    return m


# ---------------------------------------------------------------------------------------------
@model('sor_one_layer_steady')
def _():
    """One layer of two rows and four columns, steady state: each slice is a row of cells side by
    side (band width 2), two and three equations long, between constant heads; the print-out
    interval read as 0 stands as 999, so the table comes at the last step of the period."""
    return sor_base(
        title=('ONE LAYER SOLVED BY SLICES, STEADY STATE', 'TWO ROWS, CONSTANT HEADS AT THE ENDS'),
        nlay=1, nrow=2, ncol=4, itmuni=4,
        ibound=[I(rows=[[-1, 1, 1, -1], [-1, 1, 1, 1]])],
        strt=[R(rows=[['10.0', '0.0', '0.0', '2.0'], ['9.0', '0.0', '0.0', '0.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='0.5'), delr=R(cnst='100.0'), delc=R(cnst='100.0'),
                 layers=[dict(tran=R(rows=[['100.0', '100.0', '300.0', '100.0'], ['50.0', '80.0', '20.0', '40.0']]))]),
        sor=sor(hclose='0.001'))


@model('sor_three_layers_transient')
def _():
    """Three confined layers of two rows and three columns, two time steps: each slice holds the
    cells of a row in all three layers, numbered column by column with the layer fastest (band
    width 4).  In row 1 a constant head in layer 2 of column 2 parts the cells above and below
    it: their equations are numbered one after the other but not coupled; the couplings of the
    slice reach one, two and three equations ahead.  The acceleration parameter is 1.2."""
    return sor_base(
        title=('THREE LAYERS SOLVED BY SLICES, TRANSIENT', 'A CONSTANT HEAD BETWEEN TWO CELLS OF ONE COLUMN'),
        nlay=3, nrow=2, ncol=3, itmuni=4, iunit={1: 11, 11: 21, 12: 22},
        periods=[('10.0', 2, '1.5')],
        ibound=[I(rows=[[-1, 1, 1], [1, 1, 1]]), I(rows=[[1, -1, 1], [1, 1, 1]]), I(rows=[[1, 1, 1], [1, 1, -1]])],
        strt=[R(rows=[['12.0', '10.0', '10.0'], ['10.0', '10.0', '10.0']]),
              R(rows=[['10.0', '6.0', '10.0'], ['10.0', '10.0', '10.0']]),
              R(rows=[['10.0', '10.0', '10.0'], ['10.0', '10.0', '4.0']])],
        bcf=dict(steady=0, cbc=0, laycon=[0, 0, 0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(sf1=R(cnst='0.001'), tran=R(cnst='50.0'), vcont=R(cnst='0.01')),
                         dict(sf1=R(cnst='0.001'), tran=R(cnst='20.0'), vcont=R(cnst='0.005')),
                         dict(sf1=R(cnst='0.001'), tran=R(cnst='10.0'))]),
        sor=sor(accl='1.2', hclose='0.001'), oc=models.oc_each_step(2, icbcfl=0))


@model('sor_slice_without_variable_head')
def _():
    """Three rows of three cells, steady state: the middle row holds two constant heads and a
    no-flow cell, so its slice has no equation and none of its heads changes; the rows on either
    side see its constant heads through their front and back faces, and the no-flow head (-999)
    through a face of conductance 0.  The acceleration parameter read as 0 stands as 1."""
    return sor_base(
        title=('A ROW WITHOUT VARIABLE HEADS BETWEEN TWO ROWS', 'ACCELERATION PARAMETER READ AS ZERO'),
        nlay=1, nrow=3, ncol=3, itmuni=0, hnoflo='-999.0',
        ibound=[I(rows=[[-1, 1, 1], [-1, -1, 0], [1, 1, -1]])],
        strt=[R(rows=[['10.0', '5.0', '5.0'], ['8.0', '7.0', '0.0'], ['5.0', '5.0', '2.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='1.0'), delr=R(cnst='50.0'), delc=R(cnst='50.0'),
                 layers=[dict(tran=R(rows=[['10.0', '20.0', '10.0'], ['10.0', '10.0', '10.0'], ['30.0', '10.0', '20.0']]))]),
        sor=sor(accl='0.0', hclose='0.0005'))


@model('sor_slice_single_equation')
def _():
    """Two layers of two rows and two columns, one transient step: the slice of row 1 has three
    equations; that of row 2 only one (layer 2, column 2, beside two no-flow cells), whose change
    is its residual divided by its diagonal, the storage term included."""
    return sor_base(
        title=('A SLICE OF ONE EQUATION, TRANSIENT', 'ITS CHANGE IS THE RESIDUAL OVER THE DIAGONAL'),
        nlay=2, nrow=2, ncol=2, itmuni=2, periods=[('5.0', 1, '1.0')],
        ibound=[I(rows=[[-1, 1], [-1, 0]]), I(rows=[[1, 1], [0, 1]])],
        strt=[R(rows=[['20.0', '15.0'], ['18.0', '0.0']]), R(rows=[['15.0', '15.0'], ['0.0', '16.0']])],
        bcf=dict(steady=0, cbc=0, laycon=[0, 0], aniso=R(cnst='1.0'), delr=R(cnst='20.0'), delc=R(cnst='20.0'),
                 layers=[dict(sf1=R(cnst='0.01'), tran=R(cnst='40.0'), vcont=R(cnst='0.02')),
                         dict(sf1=R(cnst='0.2'), tran=R(cnst='25.0'))]),
        sor=sor(hclose='0.0001'))


@model('sor_itermax_reached')
def _():
    """The one-layer grid with a closure criterion that seven iterations cannot meet: the step ends
    unconverged, the table holds seven entries (a line of four and a line of three), the budget is
    printed although output control does not ask for it, and the run stops before the second
    stress period."""
    m = MODEL_TABLE['sor_one_layer_steady']()
    m.update(title=('SLICES REACH THE ITERATION LIMIT', 'OUTPUT CONTROL ASKS FOR HEADS ONLY'),
             nper=2, periods=[('1.0', 1, '1.0'), ('1.0', 1, '1.0')], iunit={1: 11, 11: 21, 12: 22},
             oc={'head': (0, 0, 0, 0), 'steps': [(0, 1, 0, 0, [[1, 0, 0, 0]])]},
             sor=sor(mxiter=7, hclose='1.0E-9'))
    return m


@model('sor_print_interval_two')
def _():
    """The one-layer grid, transient, a period of three steps and a period of one, with the table
    printed every second step: at step 2 (interval) and step 3 (last of the period) of period 1
    and at the single step of period 2, not at step 1 of period 1; every first step of a period
    has the extra line before its summary line."""
    m = MODEL_TABLE['sor_one_layer_steady']()
    m.update(title=('SLICES, TRANSIENT, TABLE EVERY SECOND STEP', 'TWO STRESS PERIODS'),
             nper=2, periods=[('3.0', 3, '1.0'), ('2.0', 1, '1.0')],
             sor=sor(hclose='0.001', iprsor=2))
    m['bcf'].update(steady=0)
    m['bcf']['layers'][0]['sf1'] = R(cnst='0.05')
    return m


def both_solvers(sip_mxiter, sor_mxiter, sor_hclose, **kw):
    """One layer of four rows and three columns, steady state, weak coupling along the columns
    (anisotropy 0.01) and transmissivities of very different size, solved by both packages: the
    strongly implicit procedure first, then the slices, in every iteration.  The first solver's
    file asks for its own iteration limit, acceleration parameter and criterion; the second's are
    in force for both."""
    return sor_base(
        title=('BOTH SOLVERS, ONE AFTER THE OTHER IN EVERY ITERATION', 'THE VALUES OF THE SECOND ARE IN FORCE'),
        nlay=1, nrow=4, ncol=3, itmuni=4, iunit={1: 11, 9: 19, 11: 21},
        ibound=[I(rows=[[-1, 1, 1], [1, 1, 1], [1, 1, 1], [1, 1, -1]])],
        strt=[R(rows=[['10.0', '5.0', '5.0'], ['5.0', '5.0', '5.0'], ['5.0', '5.0', '5.0'], ['5.0', '5.0', '0.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='0.01'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(tran=R(rows=[['10.0', '1000.0', '10.0'], ['1.0', '100.0', '1.0'],
                                           ['10.0', '1000.0', '10.0'], ['100.0', '1.0', '1.0']]))]),
        sip=sip(mxiter=sip_mxiter, nparm=5, wseed='0.1', accl='1.5', hclose='0.05', iprsip=1),
        sor=sor(mxiter=sor_mxiter, accl='1.0', hclose=sor_hclose), **kw)


@model('sor_with_sip')
def _():
    """Both solvers until the slices converge: the first solver's own test is met one iteration
    earlier, so it prints its summary line and its table twice in the step; its table shows the
    second solver's changes for the earlier iterations and its own for the last; then the slices
    print their summary line and their table."""
    return both_solvers(40, 30, '0.001')


@model('sor_with_sip_itermax')
def _():
    """Both solvers with the second's limit of three iterations (the first asks for nine, which
    only its allotment shows) and a criterion that cannot be met: at the third iteration both
    print their summary line and table, the first solver's holding the second's changes of
    iterations 1 and 2 and its own of iteration 3; the run stops after the step's output, before
    the second stress period."""
    return both_solvers(9, 3, '1.0E-9', nper=2, periods=[('1.0', 1, '1.0'), ('1.0', 1, '1.0')])


@model('sor_convertible_two_layers')
def _():
    """The two layers of one row (a confined layer over a layer of type 2 whose heads fall through
    its top), two transient steps, solved by slices of two layers (band width 3): the storage
    and vertical terms that change with the heads enter every slice system afresh."""
    m = models.convertible_below_confined(False, nstp=2)
    m.update(title=('TYPE 2 LAYER BELOW A CONFINED LAYER, SLICES', 'HEADS OF LAYER 2 FALL BELOW ITS TOP'),
             iunit={1: 11, 11: 21, 12: 22}, sor=sor(accl='1.1', hclose='0.0001', iprsor=1))
    del m['sip']
    return m


@model('sor_no_change')
def _():
    """One row of three cells, steady state, whose variable head starts on the straight line
    between the two constant heads: its residual is exactly 0, no head changes, the change list
    holds 0 at the location (0, 0, 0), and a criterion of 0 is met by the equality."""
    return sor_base(
        title=('NO HEAD CHANGES IN THE FIRST ITERATION', 'CLOSURE CRITERION 0 MET BY EQUALITY'),
        nlay=1, nrow=1, ncol=3,
        ibound=[I(rows=[[-1, 1, -1]])], strt=[R(rows=[['10.0', '5.0', '0.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='1.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(tran=R(cnst='30.0'))]),
        sor=sor(hclose='0.0'))


@model('sor_equal_changes')
def _():
    """Two equal rows with no conductance between them (anisotropy 0), steady state: both slices
    give the same changes to the last bit, and of two equal magnitudes the one met first, in
    row 1, is recorded."""
    return sor_base(
        title=('TWO EQUAL ROWS, NO FLOW BETWEEN THEM', 'OF EQUAL CHANGES THE FIRST ONE MET IS RECORDED'),
        nlay=1, nrow=2, ncol=4,
        ibound=[I(rows=[[-1, 1, 1, -1], [-1, 1, 1, -1]])],
        strt=[R(rows=[['10.0', '0.0', '0.0', '2.0'], ['10.0', '0.0', '0.0', '2.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='0.0'), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(tran=R(rows=[['10.0', '30.0', '20.0', '10.0'], ['10.0', '30.0', '20.0', '10.0']]))]),
        sor=sor(hclose='0.0001'))


@model('sor_itermax_zero')
def _():
    """An iteration limit of 0: the package allots no change lists, no iteration runs, the first
    time step ends unconverged with its heads and budget printed, and the run stops."""
    m = MODEL_TABLE['sor_one_layer_steady']()
    m.update(title=('NO ITERATION ALLOWED', ''), sor=sor(mxiter=0))
    return m


@model('sor_x_array_too_small')
def _():
    """An iteration limit of 20000: the change lists alone take 80000 elements, the package's
    report ends with the warning, and the run stops after the allotment."""
    m = MODEL_TABLE['sor_one_layer_steady']()
    m.update(title=('THE CHANGE LISTS DO NOT FIT', ''), sor=sor(mxiter=20000))
    return m


# Bad input: the run must end with exit status 1 and one message line on standard error, which
# names the slice (its row) and the cell of the equation whose diagonal is 0.
@model('sor_zero_diagonal_single_equation')
def _():
    """Two layers of three rows and two columns, steady state, no vertical conductance and no
    column conductance in layer 2: the slice of row 3 holds one equation, that of the cell in
    layer 2, row 3, column 2, whose neighbours are no-flow cells; its transmissivity keeps it in
    the model, but its diagonal is 0."""
    return failing(sor_base(
        title=('BAD INPUT', ''), nlay=2, nrow=3, ncol=2,
        ibound=[I(rows=[[-1, 1], [-1, 1], [0, 0]]), I(rows=[[0, 0], [0, 0], [0, 1]])],
        strt=[R(rows=[['10.0', '5.0'], ['8.0', '5.0'], ['0.0', '0.0']]), R(rows=[['0.0', '0.0'], ['0.0', '0.0'], ['0.0', '5.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0, 0], aniso=R(rows=['1.0', '0.0']), delr=R(cnst='10.0'), delc=R(cnst='10.0'),
                 layers=[dict(tran=R(cnst='10.0'), vcont=R(cnst='0.0')), dict(tran=R(cnst='10.0'))])))


@model('sor_zero_pivot_band')
def _():
    """One layer of two rows and six columns, steady state, no column conductance (anisotropy 0):
    the slice of row 2 holds three equations; the first two (columns 2 and 3) are coupled only to
    each other by a conductance of 4, so the elimination of the first leaves the second with a
    diagonal of exactly 0: the pivot of the cell in layer 1, row 2, column 3."""
    return failing(sor_base(
        title=('BAD INPUT', ''), nlay=1, nrow=2, ncol=6,
        ibound=[I(rows=[[-1, 1, 1, 1, 1, -1], [0, 1, 1, 0, 1, -1]])],
        strt=[R(rows=[['10.0', '5.0', '5.0', '5.0', '5.0', '0.0'], ['0.0', '5.0', '6.0', '0.0', '5.0', '0.0']])],
        bcf=dict(steady=1, cbc=0, laycon=[0], aniso=R(cnst='0.0'), delr=R(cnst='1.0'), delc=R(cnst='1.0'),
                 layers=[dict(tran=R(cnst='4.0'))])))


# ---------------------------------------------------------------------------------------------
def derive_all(names):
    for name in names:
        models.write_model(name)
        # the second solver's file follows the first solver's (or the flow package's) on the
        # command line, before the output-control file
        args_path = os.path.join(models.MODELS, name, 'args')
        with open(args_path) as f:
            args = f.read().split('\n')[:-1]
        after = 'sip.dat' if 'sip.dat' in args else 'bcf.dat'
        args.insert(args.index(after) + 1, 'sor.dat')
        with open(args_path, 'w') as f:
            f.write(''.join(a + '\n' for a in args))


if __name__ == '__main__':
    derive_all(sys.argv[1:] or SOR_MODELS)
