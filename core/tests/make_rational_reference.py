#!/usr/bin/python3
"""Writes the fraction reference that RationalReferenceTest reads: random operations on 16-bit
fractions with their exact results from Python's fractions.Fraction. Run once and commit:

    /usr/bin/python3 core/tests/make_rational_reference.py > testdata/rational_reference.txt

Each line: a_num a_den op b_num b_den, then the reduced result, or X when it needs more than
16 bits. Operands are in lowest terms with a positive denominator, as Rational keeps them.
"""
import random
from fractions import Fraction

COUNT = 40000
LO, HI = -32768, 32767


def fits(f):
    return LO <= f.numerator <= HI and f.denominator <= HI


def operand(rng, limit):
    while True:
        f = Fraction(rng.randint(-limit, limit), rng.randint(1, limit))
        if fits(f):
            return f


def main():
    rng = random.Random(20261217)
    print("# %d random operations on 16-bit fractions, results from Python's fractions.Fraction" % COUNT)
    lines = 0
    while lines < COUNT:
        limit = rng.choice([12, 200, 2000, 32767])
        a = operand(rng, limit)
        kind = rng.random()
        if kind < 0.1:
            b = a  # zero differences and unit quotients
        elif kind < 0.15:
            b = Fraction(0, 1)
        else:
            b = operand(rng, rng.choice([12, 200, 2000, 32767]))
        op = rng.choice("+-*/")
        if op == "/" and b == 0:
            continue
        r = {"+": a + b, "-": a - b, "*": a * b, "/": a / b if b else None}[op]
        result = "%d %d" % (r.numerator, r.denominator) if fits(r) else "X"
        print("%d %d %s %d %d %s" % (a.numerator, a.denominator, op, b.numerator, b.denominator, result))
        lines += 1


if __name__ == "__main__":
    main()
