#!/usr/bin/env python3
"""Draws the tool bar bitmaps and the program icon as XPM files.

Run from this folder: python3 make_xpm.py. The XPM files are committed, so
the build does not need Python.
"""
import math

PALETTE = {
    '.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'g': '#808080', 'l': '#C0C0C0',
    'b': '#1E50C8', 'r': '#D02020', 'y': '#F0D040', 'o': '#E08020', 'n': '#209040',
    'c': '#5F9EA0', 'd': '#404040', 'p': '#8040C0', 'B': '#0000FF', 'Y': '#FFFF00',
}


class Img:
    def __init__(self, n):
        self.n = n
        self.p = [['.'] * n for _ in range(n)]

    def set(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.set(x, y, c)
                elif fill:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.set(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def curve(self, f, x0, x1, c):
        prev = None
        for x in range(x0, x1 + 1):
            y = round(f(x))
            if prev is not None:
                self.line(x - 1, prev, x, y, c)
            prev = y

    def poly(self, pts, c):
        for y in range(self.n):
            for x in range(self.n):
                inside = False
                j = len(pts) - 1
                for i in range(len(pts)):
                    xi, yi = pts[i]
                    xj, yj = pts[j]
                    if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                        inside = not inside
                    j = i
                if inside:
                    self.set(x, y, c)

    def write(self, name):
        used = sorted({c for row in self.p for c in row})
        lines = [f'/* XPM */', f'static const char* {name}_xpm[] = {{',
                 f'"{self.n} {self.n} {len(used)} 1",']
        lines += [f'"{c} c {PALETTE[c]}",' for c in used]
        lines += [f'"{"".join(row)}",' for row in self.p]
        lines[-1] = lines[-1].rstrip(',')
        lines.append('};')
        with open(f'{name}.xpm', 'w') as f:
            f.write('\n'.join(lines) + '\n')


def gauss(x, x0, h, s, base):
    return base - h * math.exp(-((x - x0) / s) ** 2)


def open_():
    i = Img(16)
    i.poly([(1, 5), (6, 5), (7, 6), (14, 6), (14, 14), (1, 14)], 'y')
    i.rect(1, 5, 14, 14, 'o')
    i.poly([(3, 9), (15, 9), (13, 14), (1, 14)], 'o')
    i.curve(lambda x: gauss(x, 9, 6, 1.6, 4), 4, 14, 'b')
    return i


def save():
    i = Img(16)
    i.rect(1, 1, 14, 14, 'd', 'b')
    i.rect(4, 1, 11, 6, 'd', 'w')
    i.rect(4, 9, 11, 14, 'd', 'l')
    i.rect(9, 2, 10, 5, 'd', 'd')
    return i


def printer():
    i = Img(16)
    i.rect(4, 1, 11, 6, 'g', 'w')
    i.rect(1, 6, 14, 12, 'd', 'l')
    i.rect(4, 10, 11, 15, 'g', 'w')
    i.line(5, 12, 10, 12, 'g')
    i.set(12, 8, 'n')
    return i


def preview():
    i = Img(16)
    i.rect(1, 1, 10, 14, 'g', 'w')
    for y in (4, 6, 8):
        i.line(3, y, 8, y, 'g')
    for a in range(0, 360, 10):
        i.set(round(10 + 3 * math.cos(math.radians(a))), round(9 + 3 * math.sin(math.radians(a))), 'd')
    i.line(12, 12, 15, 15, 'd')
    i.line(12, 11, 15, 14, 'd')
    return i


def axes(i):
    i.line(1, 1, 1, 14, 'k')
    i.line(1, 14, 14, 14, 'k')


def compnew():
    i = Img(16)
    axes(i)
    i.curve(lambda x: gauss(x, 7, 9, 2.0, 13), 2, 14, 'b')
    i.line(10, 4, 14, 4, 'n')
    i.line(12, 2, 12, 6, 'n')
    return i


def compbgnd():
    i = Img(16)
    axes(i)
    i.curve(lambda x: 12 - 5 / (1 + math.exp(-(x - 8) / 1.2)), 2, 14, 'r')
    return i


def comppeak():
    i = Img(16)
    axes(i)
    i.curve(lambda x: gauss(x, 8, 10, 2.2, 13), 2, 14, 'r')
    return i


def compadj():
    i = Img(16)
    axes(i)
    i.curve(lambda x: gauss(x, 8, 9, 2.2, 13), 2, 14, 'b')
    i.line(3, 2, 13, 2, 'g')
    i.rect(6, 1, 8, 3, 'd', 'o')
    return i


def arrow(i, left):
    pts = [(11, 3), (11, 12), (4, 7.5)] if left else [(4, 3), (4, 12), (11, 7.5)]
    i.poly(pts, 'n')


def prevcomp():
    i = Img(16)
    arrow(i, True)
    i.line(3, 3, 3, 12, 'n')
    return i


def nextcomp():
    i = Img(16)
    arrow(i, False)
    i.line(12, 3, 12, 12, 'n')
    return i


def compslct():
    i = Img(16)
    for k, y in enumerate((2, 6, 10)):
        i.rect(1, y, 14, y + 3, 'g', 'y' if k == 1 else 'w')
    return i


def bigarrow(left):
    i = Img(32)
    pts = [(24, 4), (24, 28), (6, 16)] if left else [(8, 4), (8, 28), (26, 16)]
    i.poly(pts, 'b')
    return i


def note():
    i = Img(32)
    i.rect(0, 0, 31, 31, 'k', 'B')
    i.line(3, 27, 28, 27, 'Y')
    i.line(3, 4, 3, 27, 'Y')
    i.curve(lambda x: gauss(x, 11, 18, 2.5, 25) - (4 if x > 11 else 0) * 0.6, 4, 28, 'w')
    i.curve(lambda x: gauss(x, 20, 9, 2.0, 25), 12, 27, 'y')
    return i


for name, f in [('bmp_open', open_), ('bmp_save', save), ('bmp_print', printer),
                ('bmp_preview', preview), ('bmp_compnew', compnew), ('bmp_compbgnd', compbgnd),
                ('bmp_comppeak', comppeak), ('bmp_compadj', compadj), ('bmp_prevcomp', prevcomp),
                ('bmp_nextcomp', nextcomp), ('bmp_compslct', compslct),
                ('bmp_left', lambda: bigarrow(True)), ('bmp_right', lambda: bigarrow(False)),
                ('kiv_note', note)]:
    f().write(name)
