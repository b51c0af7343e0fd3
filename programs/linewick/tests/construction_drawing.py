"""What the checks of the drawings quillhost writes share: an entity's groups, the live
construction entities of a type with the program's groups and extended data checked."""
import sys

import numpy as np


def groups(entity):
    """The entity's groups by code, the first of each."""
    found = {}
    for code, value in entity["groups"]:
        found.setdefault(code, value)
    return found


def construction_entities(drawing, kind, normal_of=lambda g: [0, 0, 1]):
    """The groups of each live construction entity of the type: on CN_0, colour by layer,
    linetype BYLAYER, and the normal normal_of(groups) in the extended data's 1010."""
    found = []
    for entity in drawing.get("entities", []):
        g = groups(entity)
        if entity.get("erased") or g.get(0) != kind or "DAZ_ERE" not in entity.get("xdata", {}):
            continue
        problems = []
        if g.get(8) != "CN_0":
            problems.append("layer %r" % g.get(8))
        if g.get(62) != 256:
            problems.append("colour %r" % g.get(62))
        if g.get(6) != "BYLAYER":
            problems.append("linetype %r" % g.get(6))
        marked = [v for c, v in entity["xdata"]["DAZ_ERE"] if c == 1010]
        if not marked or not np.allclose(marked[0], normal_of(g)):
            problems.append("1010 %r" % marked)
        if problems:
            sys.exit("%s %s: %s" % (kind, entity.get("handle"), ", ".join(problems)))
        found.append(g)
    return found
