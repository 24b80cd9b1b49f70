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
def derive(name):
    m = MODEL_TABLE[name]()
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
