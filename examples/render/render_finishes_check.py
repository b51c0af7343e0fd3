"""Checks the drawing that render_finishes.script leaves behind: WOOD's reference carries its
material, its attributes are hidden and it is attached to colour index 3, the global finish has
its reference on layer UMBREL, and the circle's own attachment names WOOD's reference.

usage: render_finishes_check.py <drawing.json>
"""
import json
import sys


def groups(entity):
    return {code: value for code, value in entity["groups"] if code != -2}


def main(path):
    entities = [e for e in json.load(open(path))["entities"] if not e["erased"]]
    inserts = [e for e in entities if groups(e)[0] == "INSERT"]
    wood = [e for e in inserts if groups(e).get(2) == "RM_SDB"]
    assert len(wood) == 1, "one finish reference, WOOD, is left"
    wood = wood[0]
    material = wood["xdata"]["LUC_MATERIAL"]
    assert material[1] == [1000, "WOOD"], material[:2]

    # The attributes that follow the reference, up to its SEQEND, are all hidden: NAME, visible
    # in the block, was hidden when the finish was read.
    start = entities.index(wood) + 1
    end = next(i for i in range(start, len(entities)) if groups(entities[i])[0] == "SEQEND")
    attributes = [groups(e) for e in entities[start:end]]
    assert len(attributes) == 23, len(attributes)
    shown = [a[2] for a in attributes if not a.get(70, 0) & 1]
    assert not shown, shown
    value = {a[2]: a[1] for a in attributes}
    assert value["NAME"] == "WOOD"
    assert value["QMRKCOLOR"] == "3", "attached to colour index 3"

    global_finish = [e for e in inserts if groups(e).get(2) == "LUC_GLOBAL"]
    assert len(global_finish) == 1, "one global finish reference"
    assert groups(global_finish[0])[8] == "UMBREL"
    assert global_finish[0]["xdata"]["LUC_MATERIAL"][1] == [1000, "*GLOBAL*"]

    circle = next(e for e in entities if groups(e)[0] == "CIRCLE" and "xdata" in e
                  and "LUC_FINISH" in e["xdata"])
    assert [1005, wood["handle"]] in circle["xdata"]["LUC_FINISH"]


if __name__ == "__main__":
    main(sys.argv[1])
