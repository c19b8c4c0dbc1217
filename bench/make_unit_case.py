#!/usr/bin/env python3
"""Writes a synthetic case file of N unit operations for the stand-in component.

A chain of units, each fed by the outlet of the one before: every fifth unit is a non-adiabatic
flash with a second feed (so a virtual mixer and a mixed stream are made in front of it), every
tenth a two-sided exchanger with a side stream of its own, the others heaters with an energy
stream of the simulation, stirred tanks and coolers with a duty (a virtual energy stream each).

    make_unit_case.py N OUT.json
"""
import json
import sys


def stream(name, i, **extra):
    s = {"name": name, "class": "MATERIALSTREAM", "temperature": 300.0 + (i % 200),
         "pressure": 200000.0 + 10.0 * (i % 50), "vapourFraction": 0.0, "molecularWeight": 50.0 + (i % 30),
         "massFlow": 1.0 + (i % 100), "massEnthalpy": -1.5e6 + 1000.0 * (i % 300), "composition": [0.5, 0.5]}
    s.update(extra)
    return s


def make(n):
    units, streams, feeds = [], [], []
    previous = None
    for i in range(n):
        name = f"U{i}" if i % 4 else f"HIER.U{i}"
        out = f"O{i}"
        unit = {"name": name, "duty": 1000.0 + i, "utility": "Utility 0", "inlets": [], "outlets": [out]}
        if previous:
            unit["inlets"].append(previous)
        if i % 10 == 9:
            unit["type"] = "HX2SIDE"
            side_in, side_out = f"X{i}", f"Y{i}"
            streams.append(stream(side_in, i, to=name))
            streams.append(stream(side_out, i + 1, **{"from": name}))
            feeds.append(side_in)
            unit["inlets"].append(side_in)
            unit["outlets"].append(side_out)
            unit["exchanger"] = {"mode": "Weighted", "tubeFeed": unit["inlets"][0], "tubeProduct": out,
                                 "shellFeed": side_in, "shellProduct": side_out, "shellsInSeries": 1,
                                 "shellsInParallel": 1, "overallDirtyCoefficient": 450.0}
        elif i % 5 == 4:
            unit["type"] = "FLASNONADIABATIC"
            second = f"F{i}"
            streams.append(stream(second, i, to=name))
            feeds.append(second)
            unit["inlets"].append(second)
        elif i % 5 == 1:
            unit["type"] = "HEATER"
            unit["energy"] = {"fromSimulation": True,
                              "streams": [{"name": f"Q{i}", "duty": 2000.0 + i, "direction": "in"}]}
        else:
            unit["type"] = "CSTR" if i % 5 == 2 else "COOLER"
        streams.append(stream(out, i, **{"from": name}))
        units.append(unit)
        previous = out
    utilities = [{"name": "Utility 0", "mode": "HTC-SPECIFY", "heatTransferCoefficient": 5000.0,
                  "inletTemperature": 300.0, "outletTemperature": 310.0, "inletState": 0.0, "outletState": 0.0,
                  "costIndex": 0.0001, "enthalpyChange": 42000.0, "dtMin": 10.0}]
    return {"format": 1, "components": ["A", "B"], "flowsheets": ["HIER"], "streams": streams,
            "feeds": feeds, "products": [previous] if previous else [], "utilities": utilities, "units": units}


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "w") as out:
        json.dump(make(int(sys.argv[1])), out)
