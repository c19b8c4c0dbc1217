#!/usr/bin/env python3
"""Writes a synthetic case file of N process streams for the stand-in component.

A plant of repeated trains: every stream is a material stream (some pure water, some in a
sub-flowsheet), with feeds, products, a few utilities and one unit per ten streams.

    make_case.py N OUT.json
"""
import json
import sys


def make(n):
    units = [{"name": f"U{u}", "type": "HEATER"} for u in range(max(1, n // 10))]
    streams = []
    for i in range(n):
        name = f"S{i}" if i % 4 else f"HIER.S{i}"
        streams.append({
            "name": name,
            "class": "PUREWATER" if i % 7 == 0 else "MATERIALSTREAM",
            "temperature": 300.0 + (i % 200),
            "pressure": 101325.0 + 10.0 * (i % 50),
            "vapourFraction": (i % 10) / 10.0,
            "molecularWeight": 18.0 + (i % 30),
            "massFlow": 1.0 + (i % 100),
            "massEnthalpy": -1.5e7 + 1000.0 * (i % 300),
            "composition": [0.25, 0.25, 0.5],
            "from": units[i % len(units)]["name"],
            "to": units[(i + 1) % len(units)]["name"],
        })
    names = [s["name"] for s in streams]
    utilities = [{"name": f"Utility {k}", "mode": "PRO-SPECIFY" if k % 2 else "HTC-SPECIFY",
                  "heatTransferCoefficient": 5000.0, "viscosity": 1e-3, "thermalConductivity": 0.6,
                  "density": 990.0, "inletTemperature": 300.0 + k, "outletTemperature": 310.0 + k,
                  "inletState": 0.0, "outletState": 0.0, "costIndex": 0.0001, "enthalpyChange": 42000.0,
                  "dtMin": 10.0} for k in range(10)]
    return {"format": 1, "components": ["Water", "Benzene", "Toluene"], "flowsheets": ["HIER"],
            "streams": streams, "feeds": names[: n // 20], "products": names[-(n // 20):] if n >= 20 else [],
            "utilities": utilities, "units": units}


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "w") as out:
        json.dump(make(int(sys.argv[1])), out)
