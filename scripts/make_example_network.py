#!/usr/bin/python3
"""Writes examples/network.xlsx, the sample heat-exchanger network workbook.

A small crude preheat train: the feed divides at its start over two exchangers (E-101A/B) that
join in a mixer in front of E-103, runs in series through E-103 and E-104, divides again behind
E-104 over the two passes of the fired heater H-101 and leaves through a "MIXER" end. The reactor
effluent runs in series through E-104, E-103 and its cooler C-101; the column's bottoms and
pump-around heat the feed; the overhead is condensed in two parallel air coolers that end in a
"MIXER"; a steam reboiler stands alone. Hot-side temperatures are in F and duties in MW.

Usage: make_example_network.py [OUTPUT]   (default: examples/network.xlsx beside this script)
"""
import pathlib
import sys

from openpyxl import Workbook


def f(celsius):
    return round(celsius * 9.0 / 5.0 + 32.0, 2)


# name, type, cold stream, cold in C, cold out C, cold destination,
# hot stream, hot in C, hot out C, hot destination, duty MW
ROWS = [
    ("E-101A", "", "Feed", 30, 110, "E-103", "Bottoms", 260, 150, "C-102", 6.0),
    ("E-101B", "", "Feed", 30, 90, "E-103", "Pumparound", 200, 140, "", 3.0),
    ("E-103", "", "Feed", 102, 180, "E-104", "Effluent", 330, 239, "C-101", 9.75),
    ("E-104", "", "Feed", 180, 240, "", "Effluent", 400, 330, "E-103", 7.5),
    ("H-101A", "heater", "Feed", 240, 380, "MIXER", "Fuel Gas", None, None, "", 8.75),
    ("H-101B", "heater", "Feed", 240, 380, "MIXER", "Fuel Gas", None, None, "", 8.75),
    ("R-101", "heater", "Reboiler Feed", 230, 245, "", "HP Steam", None, None, "", 4.2),
    ("C-101", "cooler", "Cooling Water", None, None, "", "Effluent", 239, 45, "", 20.79),
    ("C-102", "cooler", "Cooling Water", None, None, "", "Bottoms", 150, 60, "", 4.9),
    ("AC-101A", "cooler", "Air", None, None, "", "Overhead", 120, 50, "MIXER", 2.8),
    ("AC-101B", "cooler", "Air", None, None, "", "Overhead", 120, 50, "MIXER", 2.8),
]


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "examples" / "network.xlsx"
    wb = Workbook()
    ws = wb.active
    ws.title = "Network"
    ws["A1"] = "Heat Exchanger"
    headers = {"B1": "Type", "C1": "Cold stream", "D1": "Cold in", "F1": "Cold out",
               "G1": "Cold destination", "H1": "Hot stream", "I1": "Hot in", "K1": "Hot out",
               "L1": "Hot destination", "M1": "Duty", "S1": "Targeting"}
    for cell, text in headers.items():
        ws[cell] = text
    for cell, unit in {"D2": "C", "F2": "C", "I2": "F", "K2": "F", "M2": "MW"}.items():
        ws[cell] = unit
    for i, (name, kind, cold, cin, cout, cdest, hot, hin, hout, hdest, duty) in enumerate(ROWS):
        r = 3 + i
        ws[f"A{r}"] = name
        if kind:
            ws[f"B{r}"] = kind
        ws[f"C{r}"] = cold
        if cin is not None:
            ws[f"D{r}"] = cin
            ws[f"F{r}"] = cout
        if cdest:
            ws[f"G{r}"] = cdest
        ws[f"H{r}"] = hot
        if hin is not None:
            ws[f"I{r}"] = f(hin)
            ws[f"K{r}"] = f(hout)
        if hdest:
            ws[f"L{r}"] = hdest
        ws[f"M{r}"] = duty
    wb.save(out)


if __name__ == "__main__":
    main()
