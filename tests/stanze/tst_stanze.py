#!/usr/bin/env python3
"""Holds the sources' includes to the rooms' declared links.

Every folder under src/core and src/gui is a room and a library; the build
writes each room's declared links to stanze.txt ("gui/fogli:zeqguidatabase,…").
A file of a room may include headers of its own room and of the rooms its
links reach, a window room's as "gui/<room>/X.h"; the links may form no circle; a core room never reaches a
window room; no header name may stand in a core room and in a window room
of the same name.  Usage: tst_stanze.py SRC STANZE_TXT
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def stanza_di_libreria(libreria):
    if libreria.startswith("zeqgui"):
        return "gui/" + libreria[len("zeqgui"):]
    if libreria.startswith("zeq"):
        return "core/" + libreria[len("zeq"):]
    return None  # Qt, Eigen, dxflib…


def leggi_legami(percorso):
    legami = {}
    with open(percorso, encoding="utf-8") as f:
        for riga in f:
            riga = riga.strip()
            if not riga:
                continue
            stanza, _, usa = riga.partition(":")
            legami[stanza] = {s for s in map(stanza_di_libreria, filter(None, usa.split(","))) if s}
    return legami


def cerchi(legami):
    """The rooms on a circle of links, if any, as a path."""
    stato = {}

    def visita(s, cammino):
        stato[s] = "aperta"
        for t in sorted(legami.get(s, ())):
            if stato.get(t) == "aperta":
                return cammino + [s, t]
            if t not in stato:
                trovato = visita(t, cammino + [s])
                if trovato:
                    return trovato
        stato[s] = "chiusa"
        return None

    for s in sorted(legami):
        if s not in stato:
            trovato = visita(s, [])
            if trovato:
                return trovato
    return None


def raggiungibili(legami, stanza):
    visti, da_vedere = set(), [stanza]
    while da_vedere:
        s = da_vedere.pop()
        if s in visti:
            continue
        visti.add(s)
        da_vedere.extend(legami.get(s, ()))
    return visti


def stanza_incluso(src, nome):
    """The room a quoted include names, or None for one outside the rooms."""
    parti = nome.split("/")
    if len(parti) == 3 and parti[0] == "gui" and os.path.isfile(os.path.join(src, nome)):
        return "gui/" + parti[1]
    if len(parti) != 2:
        return None
    if os.path.isfile(os.path.join(src, "gui", nome)):
        return "gui?" + parti[0]  # a window header named as a core one would be
    if os.path.isfile(os.path.join(src, "core", nome)) or os.path.isfile(os.path.join(src, "core", nome + ".in")):
        return "core/" + parti[0]
    return None


def controlla(src, legami):
    errori = []
    percorso = cerchi(legami)
    if percorso:
        errori.append("i legami fanno un cerchio: " + " -> ".join(percorso))
    for lato in ("core", "gui"):
        radice = os.path.join(src, lato)
        if not os.path.isdir(radice):
            continue
        for stanza in sorted(os.listdir(radice)):
            cartella = os.path.join(radice, stanza)
            if not os.path.isdir(cartella):
                continue
            chiave = lato + "/" + stanza
            if chiave not in legami:
                errori.append(f"{chiave}: la cartella non è una stanza dichiarata")
                continue
            if lato == "gui" and os.path.isdir(os.path.join(src, "core", stanza)):
                for f in os.listdir(cartella):
                    if f.endswith(".h") and os.path.isfile(os.path.join(src, "core", stanza, f)):
                        errori.append(f"{chiave}/{f}: lo stesso nome è anche in core/{stanza}")
            ammesse = raggiungibili(legami, chiave)
            if lato == "core":
                for s in ammesse:
                    if s.startswith("gui/"):
                        errori.append(f"{chiave}: una stanza del nucleo raggiunge la finestra {s}")
            for f in sorted(os.listdir(cartella)):
                if not f.endswith((".h", ".cpp")):
                    continue
                with open(os.path.join(cartella, f), encoding="utf-8") as testo:
                    for nome in INCLUDE.findall(testo.read()):
                        incluso = stanza_incluso(src, nome)
                        if incluso and incluso.startswith("gui?"):
                            errori.append(f"{chiave}/{f}: include \"{nome}\" di una finestra: va scritto \"gui/{nome}\"")
                        elif incluso and incluso not in ammesse:
                            errori.append(f"{chiave}/{f}: include \"{nome}\" di {incluso}, che i legami di {chiave} non raggiungono")
    return errori


def prova_di_sé():
    """A small tree with a wrong include, a circle and a clash: all must be seen."""
    with tempfile.TemporaryDirectory() as d:
        def scrivi(percorso, testo=""):
            os.makedirs(os.path.dirname(os.path.join(d, percorso)), exist_ok=True)
            with open(os.path.join(d, percorso), "w", encoding="utf-8") as f:
                f.write(testo)
        scrivi("core/base/Errore.h")
        scrivi("core/database/Punti.h")
        scrivi("gui/widget/Campo.h", '#include "base/Errore.h"\n')
        scrivi("gui/database/Finestra.h", '#include "gui/fogli/Foglio.h"\n')
        scrivi("gui/database/Punti.h")
        scrivi("gui/fogli/Foglio.h", '#include "gui/database/Finestra.h"\n#include "widget/Campo.h"\n')
        legami = {"core/base": set(), "core/database": {"core/base"}, "gui/widget": {"core/base"},
                  "gui/database": {"gui/widget", "core/database"}, "gui/fogli": {"gui/database", "gui/widget"},
                  }
        errori = controlla(d, legami)
        attesi = ["gui/database/Finestra.h: include \"gui/fogli/Foglio.h\"", "gui/database/Punti.h: lo stesso nome",
                  "gui/fogli/Foglio.h: include \"widget/Campo.h\" di una finestra"]
        mancanti = [a for a in attesi if not any(e.startswith(a) for e in errori)]
        if mancanti or len(errori) != len(attesi):
            return ["la prova su un albero sbagliato non vede: " + "; ".join(mancanti or errori)]
        legami["gui/database"].add("gui/fogli")
        if not cerchi(legami):
            return ["la prova non vede il cerchio gui/database -> gui/fogli -> gui/database"]
    return []


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    errori = prova_di_sé() + controlla(sys.argv[1], leggi_legami(sys.argv[2]))
    for e in errori:
        print(e)
    print(f"{0 if errori else 1} passed, {1 if errori else 0} failed")
    return 1 if errori else 0


if __name__ == "__main__":
    sys.exit(main())
