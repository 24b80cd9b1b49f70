"""Output formats of the listing: parsing, the walk against the items, and descriptor editing.

write(fmt, items) returns the records (strings, carriage-control character included) that one
formatted write produces.  Items: int for I, str for A (a 16-character label is passed as four
words of four), Fraction (a 32-bit real) for F, E and G.
"""
from fractions import Fraction

F = Fraction


# ---------------------------------------------------------------- parsing
def parse(text):
    """Returns the list of nodes inside the outer parentheses.  Node kinds:
    ('lit', s) ('x', n) ('/',) ('p', k) ('i', w) ('f', w, d) ('e', w, d) ('g', w, d) ('a', w|None)
    ('group', r, nodes); data descriptors carry a repeat count as ('rep', r, node)."""
    s = text.strip()
    assert s[0] == '('
    nodes, pos = _parse_list(s, 1)
    return nodes


def _number(s, pos):
    start = pos
    while pos < len(s) and s[pos].isdigit():
        pos += 1
    return (int(s[start:pos]) if pos > start else None), pos


def _parse_list(s, pos):
    nodes = []
    while True:
        while s[pos] in ' ,':
            pos += 1
        c = s[pos]
        if c == ')':
            return nodes, pos + 1
        if c == "'":
            end = pos + 1
            lit = ''
            while True:
                if s[end] == "'":
                    if end + 1 < len(s) and s[end + 1] == "'":
                        lit += "'"
                        end += 2
                        continue
                    break
                lit += s[end]
                end += 1
            nodes.append(('lit', lit))
            pos = end + 1
            continue
        if c == '/':
            nodes.append(('/',))
            pos += 1
            continue
        sign = 1
        if c == '-':
            sign = -1
            pos += 1
        n, pos = _number(s, pos)
        c = s[pos].upper()
        if c == '(':
            sub, pos = _parse_list(s, pos + 1)
            nodes.append(('group', n or 1, sub))
            continue
        if c == 'X':
            nodes.append(('x', n))
            pos += 1
            continue
        if c == 'P':
            nodes.append(('p', sign * n))
            pos += 1
            continue
        pos += 1
        if c == 'A':
            w, pos = _number(s, pos)
            node = ('a', w)
        elif c == 'I':
            w, pos = _number(s, pos)
            node = ('i', w)
        elif c in 'FEG':
            w, pos = _number(s, pos)
            assert s[pos] == '.'
            d, pos = _number(s, pos + 1)
            node = (c.lower(), w, d)
        else:
            raise ValueError('descriptor %r in %s' % (c, s))
        nodes.append(('rep', n or 1, node))


# ---------------------------------------------------------------- walking
class _Stop(Exception):
    pass


class _Writer:
    def __init__(self, items):
        self.items = list(items)
        self.next = 0
        self.records = []
        self.line = ''
        self.pending = 0
        self.scale = 0

    def put(self, text):
        self.line += ' ' * self.pending + text
        self.pending = 0

    def end_record(self):
        self.records.append(self.line)
        self.line = ''
        self.pending = 0

    def walk(self, nodes):
        for node in nodes:
            kind = node[0]
            if kind == 'lit':
                self.put(node[1])
            elif kind == 'x':
                self.pending += node[1]
            elif kind == '/':
                self.end_record()
            elif kind == 'p':
                self.scale = node[1]
            elif kind == 'group':
                for _ in range(node[1]):
                    self.walk(node[2])
            elif kind == 'rep':
                for _ in range(node[1]):
                    if self.next >= len(self.items):
                        raise _Stop()
                    item = self.items[self.next]
                    self.next += 1
                    self.put(edit(node[2], item, self.scale))


def _reversion_point(nodes):
    for i in range(len(nodes) - 1, -1, -1):
        if nodes[i][0] == 'group':
            return [nodes[i]]
    return nodes


_cache = {}


def write(fmt, *items):
    nodes = _cache.get(fmt)
    if nodes is None:
        nodes = _cache[fmt] = parse(fmt)
    wr = _Writer(items)
    try:
        wr.walk(nodes)
        rev = _reversion_point(nodes)
        while wr.next < len(wr.items):
            wr.end_record()
            wr.walk(rev)
    except _Stop:
        pass
    wr.pending = 0
    wr.end_record()
    return wr.records


# ---------------------------------------------------------------- editing
def stars(w):
    return '*' * w


def edit(desc, item, scale):
    kind = desc[0]
    if kind == 'a':
        w = desc[1]
        s = item
        if w is None:
            return s
        return s[:w] if w <= len(s) else ' ' * (w - len(s)) + s
    if kind == 'i':
        w = desc[1]
        s = str(item)
        return stars(w) if len(s) > w else s.rjust(w)
    return edit_real(kind, desc[1], desc[2], F(item) if not isinstance(item, float) else F(0), scale)


def decimal_form(v):
    """Magnitude as (digit string of 16 significant digits, x) with v = 0.d1d2... x 10**x."""
    a = abs(v)
    if a == 0:
        return '0', 0
    x = 0
    while a >= F(10) ** x:
        x += 1
    while a < F(10) ** (x - 1):
        x -= 1
    m = a / F(10) ** (x - 16)
    n = m.numerator // m.denominator
    if m - n >= F(1, 2):
        n += 1
    if n == 10 ** 16:
        n = 10 ** 15
        x += 1
    return str(n), x


def _round_digits(digits, x, keep):
    """Cut the digit string to `keep` digits (at most 7 for a 32-bit value, further places as
    zeros) with half away from zero on the decimal form.  Returns (value as Fraction, x)."""
    real_keep = min(keep, 7)
    padded = digits + '0' * 40
    if real_keep <= 0:
        kept = 0
        first_cut = int(padded[0]) if real_keep == 0 else 0
    else:
        kept = int(padded[:real_keep])
        first_cut = int(padded[real_keep])
    nkeep = max(real_keep, 0)
    if first_cut >= 5:
        kept += 1
        if kept == 10 ** nkeep:
            # carry through all nines: the string becomes "1" with x one higher
            return F(10) ** x, x + 1
    return F(kept) * F(10) ** (x - nkeep), x


def _fixed(sign, value, d):
    """The fixed layout of a non-negative rounded value with d digits after the point."""
    scaled = value * F(10) ** d
    assert scaled.denominator == 1
    m = scaled.numerator
    ip, fp = divmod(m, 10 ** d)
    if m == 0:
        sign = ''
    int_text = str(ip) if ip > 0 else ''
    if int_text == '' and d == 0:
        int_text = '0'
    return sign + int_text + '.' + (str(fp).rjust(d, '0') if d > 0 else '')


def edit_real(kind, w, d, v, k, e=2):
    sign = '-' if v < 0 else ''
    digits, x = decimal_form(v)
    if kind == 'g':
        if digits != '0' and (x < 0 or x > d):
            kind = 'e'
        else:
            value, x2 = _round_digits(digits, x, d)
            after = max(d - x2, 0) if digits != '0' else d
            text = _fixed(sign, value, after) + ' ' * (e + 2)
            return stars(w) if len(text) > w else text.rjust(w)
    if kind == 'f':
        value, x2 = _round_digits(digits, x, x + k + d)
        value = value * F(10) ** k
        text = _fixed(sign, value, d)
        return stars(w) if len(text) > w else text.rjust(w)
    # exponent form
    keep = d + k if k <= 0 else d + 1
    value, x2 = _round_digits(digits, x, keep)
    if value == 0:
        sign = ''
        mant_digits = '0' * keep
        expo = 0
    else:
        # digit string of `keep` digits of the rounded value
        mant = value / F(10) ** (x2 - keep)
        mant_digits = str(mant.numerator // mant.denominator).ljust(keep, '0')[:keep]
        expo = x2 - k
    if k > 0:
        body = mant_digits[:k] + '.' + mant_digits[k:]
    else:
        body = '.' + '0' * (-k) + mant_digits
    if abs(expo) <= 10 ** e - 1:
        etext = 'E' + ('-' if expo < 0 else '+') + str(abs(expo)).rjust(e, '0')
    elif e == 2 and abs(expo) <= 999:
        etext = ('-' if expo < 0 else '+') + str(abs(expo))
    else:
        return stars(w)
    text = sign + body + etext
    return stars(w) if len(text) > w else text.rjust(w)
