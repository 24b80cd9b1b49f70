"""Exact real arithmetic with the program's rounding points made explicit.

Every value is a fractions.Fraction; a value is rounded only where the program stores it:
  r32  to a 32-bit real (24-bit significand),
  r64  to a 64-bit real (53-bit significand),
  rx   to extended precision (64-bit significand), the width in which expressions are formed.
All three round to nearest, ties to even, with gradual underflow.  A negative zero cannot be held
in a Fraction; the few places where one can arise carry it as the float -0.0 (see product_zero).
"""
from fractions import Fraction
from decimal import Decimal, getcontext
import struct

F = Fraction


def _round(x, bits, emin):
    x = F(x)
    if x == 0:
        return F(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    # exponent e with 2**e <= a < 2**(e+1)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if F(2) ** e > a:
        e -= 1
    elif F(2) ** (e + 1) <= a:
        e += 1
    q = F(2) ** (max(e, emin) - (bits - 1))
    n = a / q
    whole = n.numerator // n.denominator
    rest = n - whole
    if rest > F(1, 2) or (rest == F(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * q


def r32(x):
    return _round(x, 24, -126)


def r64(x):
    return _round(x, 53, -1022)


def rx(x):
    return _round(x, 64, -16382)


def x32(x):
    """A value formed in extended precision and then stored in a 32-bit variable."""
    return r32(rx(x))


def x64(x):
    """A value formed in extended precision and then stored in a 64-bit variable."""
    return r64(rx(x))


def read32(text):
    """A decimal field read into a 32-bit real: the nearest 32-bit value."""
    return r32(F(Decimal(text.strip())))


def power(base, exponent):
    """A real power evaluated far beyond 64-bit precision (the exact value, for rounding)."""
    getcontext().prec = 60
    b = Decimal(base.numerator) / Decimal(base.denominator)
    e = Decimal(exponent.numerator) / Decimal(exponent.denominator)
    return F(b ** e)


def bytes32(value):
    """The four little-endian bytes of a 32-bit real (value already a 32-bit real, or -0.0)."""
    if isinstance(value, float):
        return struct.pack('<f', value)
    return struct.pack('<f', float(value))


def product_zero(c, d, product):
    """C x D where the rounded product is 0: its sign is negative when exactly one factor is
    negative (a zero factor counts as positive), as the binary product gives."""
    if product == 0 and ((c < 0) != (d < 0)):
        return -0.0
    return product
