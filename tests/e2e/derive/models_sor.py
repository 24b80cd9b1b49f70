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
from models import base, sip, failing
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
