#!/usr/bin/env python3
"""Adds one duplicate stream item per K-th "ppMaterialStream" item of a case JSON (as written by
corvelimport --json), so that a refresh has duplicates to keep in step.

    add_duplicates.py IN.json OUT.json [K]
"""
import copy
import json
import sys

if len(sys.argv) not in (3, 4):
    sys.exit(__doc__)
every = int(sys.argv[3]) if len(sys.argv) == 4 else 10
doc = json.load(open(sys.argv[1]))
extra = []
streams = [i for i in doc["items"] if i["class"] == "ppMaterialStream"]
for item in streams[::every]:
    dup = copy.deepcopy(item)
    dup["name"] = item["name"] + " Duplicate"
    dup["variables"]["BriscaName"] = {"value": item["name"]}
    extra.append(dup)
doc["items"].extend(extra)
# Written compact, as corvelimport writes its view.
json.dump(doc, open(sys.argv[2], "w"), separators=(",", ":"))
