#!/usr/bin/env python3
"""Writes the traverse fixtures (Leica GSI-16) of tst_poligonale into
tests/core/rilievo/dati: every reading computed from the points' true
coordinates, with a seeded noise of a common total station (3 cc, 2 mm) and,
in one network, a blunder.  Run it again only to change a network; the
files are kept as written."""
import math, os, random

QUI = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'rilievo', 'dati')

def parola(indice, unita, valore, segno='+'):
    return '%s%s%s%016d' % (indice, unita, segno, valore)

def nome(n):
    return ('%16s' % n).replace(' ', '0')

def azimut(a, b):
    return math.degrees(math.atan2(b[1] - a[1], b[0] - a[0])) / 0.9 % 400

def scrivi(file, punti, noti, messe, errore=None, seme=1):
    rnd = random.Random(seme)
    righe = []
    blocco = [0]
    def riga(testo):
        blocco[0] += 1
        righe.append('*' + testo + ' ')
    for n in noti:
        x, y = punti[n]
        riga('11%04d+%s %s %s' % ((blocco[0] + 1) % 10000, nome(n), parola('81..1', '8', round(y * 1e5)), parola('82..1', '8', round(x * 1e5))))
    for stazione, viste in messe:
        omega = rnd.uniform(0, 400)
        riga('41%04d+%016d %s' % ((blocco[0] + 1) % 10000, 2, '42....+' + nome(stazione)))
        for p, misura in viste:
            S, P = punti[stazione], punti[p]
            hz = (azimut(S, P) - omega + rnd.gauss(0, 3e-4)) % 400
            if errore and errore[0] == (stazione, p):
                hz = (hz + errore[1]) % 400
            testo = '11%04d+%s %s %s' % ((blocco[0] + 1) % 10000, nome(p), parola('21.32', '2', round(hz * 1e5)), parola('22.32', '2', 10000000))
            if misura:
                d = math.dist(S, P) + rnd.gauss(0, 0.002)
                testo += ' ' + parola('32..1', '8', round(d * 1e5))
            riga(testo)
    with open(os.path.join(QUI, file), 'w', newline='\r\n') as f:
        f.write('\n'.join(righe) + '\n')

P = {
    'RA': (5310.000, 1890.000), 'A': (5000.000, 2000.000), 'S1': (5052.314, 2148.772),
    'S2': (5021.155, 2311.406), 'S3': (5083.620, 2462.251), 'B': (5041.903, 2609.538),
    'RB': (4790.000, 2820.000), 'K': (5150.000, 2330.000), 'Q': (5120.000, 2260.000),
    'P1': (5040.000, 2060.000), 'P2': (5000.000, 2200.000), 'P3': (5110.000, 2400.000),
    'P4': (5000.000, 2500.000),
}
ida = lambda a, b: [(a, True), (b, True)]
collegata = [
    ('A', [('RA', False), ('S1', True), ('P1', True)]),
    ('S1', [('A', True), ('S2', True), ('P2', True)]),
    ('S2', [('S1', True), ('S3', True)]),
    ('S3', [('S2', True), ('B', True), ('P3', True)]),
    ('B', [('S3', True), ('RB', False), ('P4', True)]),
]
scrivi('poligonale-collegata.gsi', P, ['RA', 'A', 'B', 'RB'], collegata, seme=11)

chiusa = [
    ('A', [('RA', False), ('S1', True), ('S3', True), ('P1', True)]),
    ('S1', [('A', True), ('S2', True)]),
    ('S2', [('S1', True), ('S3', True), ('P2', True)]),
    ('S3', [('S2', True), ('A', True)]),
]
scrivi('poligonale-chiusa.gsi', P, ['RA', 'A'], chiusa, seme=12)

L = {'K1': (2000.0, 1000.0), 'K2': (2080.0, 1150.0), 'K3': (1960.0, 1260.0),
     'F1': (1950.0, 1080.0), 'F2': (2010.0, 1210.0),
     'P1': (2000.0, 1130.0), 'P2': (1975.0, 1160.0), 'P3': (2030.0, 1170.0)}
libere = [
    ('F1', [('K1', True), ('K2', True), ('P1', True), ('P2', True), ('P3', True)]),
    ('F2', [('K2', True), ('K3', True), ('P1', True), ('P2', True), ('P3', True)]),
]
scrivi('stazioni-libere.gsi', L, ['K1', 'K2', 'K3'], libere, seme=13)

notoIntermedio = [list(m) for m in collegata]
notoIntermedio[2] = ('S2', [('S1', True), ('K', True), ('S3', True)])
scrivi('poligonale-punto-noto.gsi', P, ['RA', 'A', 'B', 'RB', 'K'], notoIntermedio, seme=14)

conErrore = [list(m) for m in notoIntermedio]
conErrore[1] = ('S1', [('A', True), ('Q', True), ('S2', True), ('P2', True)])
conErrore[2] = ('S2', [('S1', True), ('K', True), ('Q', True), ('S3', True)])
conErrore[3] = ('S3', [('S2', True), ('Q', True), ('B', True), ('P3', True)])
scrivi('poligonale-errore.gsi', P, ['RA', 'A', 'B', 'RB', 'K'], conErrore, errore=(('S2', 'Q'), 0.0150), seme=15)

sospesa = collegata[:3]
sospesa[2] = ('S2', [('S1', True), ('P3', True)])
scrivi('poligonale-sospesa.gsi', P, ['RA', 'A'], sospesa, seme=16)
