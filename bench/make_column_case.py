#!/usr/bin/env python3
"""Writes a synthetic case file of N distillation columns for the stand-in component.

Each column has one section of 200 stages: a condenser on the top stage (its distillate and a
vent listed there), ten pump-arounds, a kettle reboiler on the bottom stage, a feed, and
compositions on the stages the library reads them from. The library makes 36 objects of each
column (10 pump-arounds with their draw and return, condenser and reboiler with their feed and
energy streams).

    make_column_case.py N OUT.json
"""
import json
import sys

STAGES = 200
PUMP_AROUNDS = 10


def stream(name, temperature, flow, **extra):
    s = {"name": name, "class": "MATERIALSTREAM", "temperature": temperature, "pressure": 150000.0,
         "vapourFraction": 0.0, "molecularWeight": 90.0, "massFlow": flow, "massEnthalpy": -3.0e5,
         "composition": [0.5, 0.5]}
    s.update(extra)
    return s


def column(i):
    c = f"T{i}"
    feed, top, vent, bottom = f"F{i}", f"D{i}", f"V{i}", f"B{i}"
    stages = []
    for k in range(STAGES):
        st = {"temperature": 330.0 + 0.4 * k, "pressure": 120000.0 + 300.0 * k}
        if k in (1, STAGES - 2) or k % 20 == 7:
            st["vapourComposition" if k == 1 else "liquidComposition"] = [0.6 - k / 1000.0, 0.4 + k / 1000.0]
        stages.append(st)
    stages[0].update({"duty": -4.0e6, "streams": [top, vent], "utility": "Cooling Water",
                      "vapourFlow": 0.0, "liquidFlow": 5.0})
    stages[-1].update({"duty": 5.0e6, "streams": [bottom], "utility": "LP Steam"})
    pump_arounds = []
    for p in range(PUMP_AROUNDS):
        back = 10 + 18 * p  # positions 11, 29, ... 173
        stages[back]["duty"] = -5.0e5
        pump_arounds.append({"id": f"PA{p + 1}", "stage": back + 1, "drawStage": back + 3,
                             "temperatureChange": 20.0, "sign": -1})
    unit = {"name": c, "type": "DISTILL", "duty": 0.0, "inlets": [feed], "outlets": [top, vent, bottom],
            "column": {"sections": [{"stages": stages, "pumpArounds": pump_arounds,
                                     "reboiler": {"type": "KETTLE"}, "inlets": [feed],
                                     "outlets": [top, vent, bottom]}]}}
    streams = [stream(feed, 360.0, 10.0, to=c), stream(top, 330.0, 4.0, **{"from": c}),
               stream(vent, 331.0, 0.1, vapourFraction=1.0, **{"from": c}),
               stream(bottom, 409.6, 5.9, **{"from": c})]
    return unit, streams


def make(n):
    units, streams = [], []
    for i in range(n):
        u, s = column(i)
        units.append(u)
        streams.extend(s)
    utilities = [
        {"name": "LP Steam", "mode": "HTC-SPECIFY", "heatTransferCoefficient": 6000.0, "inletTemperature": 433.15,
         "outletTemperature": 433.15, "inletState": 1.0, "outletState": 0.0, "costIndex": 0.0019,
         "enthalpyChange": 2.08e6, "dtMin": 10.0},
        {"name": "Cooling Water", "mode": "HTC-SPECIFY", "heatTransferCoefficient": 3000.0,
         "inletTemperature": 303.15, "outletTemperature": 313.15, "inletState": 0.0, "outletState": 0.0,
         "costIndex": 0.0002, "enthalpyChange": 41800.0, "dtMin": 10.0}]
    return {"format": 1, "components": ["Benzene", "Toluene"], "streams": streams, "utilities": utilities,
            "units": units}


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "w") as f:
        json.dump(make(int(sys.argv[1])), f)
