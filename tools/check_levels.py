#!/usr/bin/python3
"""Checks the shipped level files and the level pools they give.

Every file must be a valid, compactly written level whose labels are what the
label rule computes, built from sound layouts. The normal pool must never run
short: every stage 1..1000 and every challenge run must find enough levels.

    /usr/bin/python3 tools/check_levels.py [ASSETS_LEVELS_DIR] [--quiet]

Exits 0 when everything holds, 1 otherwise (each fault is printed).
"""

import json
import os
import random
import re
import struct
import sys

CASTLE, SPEAR, ROLLER, FOOTHOLD = 0, 1, 2, 3
NORMAL, MOVE = 0, 1
ARCHER, BULKY, CANNON = 0, 1, 2
ML, SPEAR_LABEL, ROLLER_LABEL = 3, 4, 5
LABEL_NAMES = {0: "ARCHER", 1: "BULKY", 2: "CANNON", 3: "MOVING_LADDER", 4: "SPEAR", 5: "ROLLER"}

KEYS = [
    ("listLabel", "List<int32>"),
    ("listLadderCategory", "List<LADDER_CATEGORY>"),
    ("listCastleCategory", "List<CASTLE_CATEGORY>"),
    ("EnemyData", "EnemyData"),
    ("iTowerHeight", "int32"),
]

# Unlock table in its insertion order (the filter indexes this order by stage / 10).
UNLOCKS = [(0, 1), (3, 11), (4, 21), (1, 31), (5, 41), (2, 51)]
UNLOCK_STAGE = dict(UNLOCKS)

TUTORIAL_TABLE = {
    1: [0], 2: [1], 3: [1, 1], 4: [2, 3], 5: [3, 3], 11: [6, 7], 21: [4],
    31: [11], 32: [12, 13], 41: [5], 51: [15, 16],
}
TUTORIAL_COUNT = 17

# What each tutorial stage must teach: (enemy category, gimmick label or None).
TUTORIAL_TEACHES = {
    1: (ARCHER, None), 2: (ARCHER, None), 3: (ARCHER, None), 4: (ARCHER, None), 5: (ARCHER, None),
    11: (ARCHER, ML), 21: (ARCHER, SPEAR_LABEL), 31: (BULKY, None), 32: (BULKY, None),
    41: (ARCHER, ROLLER_LABEL), 51: (CANNON, None),
}

MIN_POOL = 6          # every filtered pool
MIN_MULTI_LABEL = 60  # levels with two labels or more (challenge runs draw 30 at once)
CHALLENGE_DRAW = {1: 20, 2: 30}


class Faults:
    def __init__(self):
        self.items = []

    def add(self, where, text):
        self.items.append("%s: %s" % (where, text))


# ---------------------------------------------------------------------------
# One file


def wait_text(value):
    return "%.7g" % struct.unpack("<f", struct.pack("<f", value))[0]


def expected_labels(enemy, castles, ladders):
    labels = [enemy]
    if MOVE in ladders:
        labels.append(ML)
    for block in castles:
        if block == ROLLER and ROLLER_LABEL not in labels:
            labels.append(ROLLER_LABEL)
        if block == SPEAR and SPEAR_LABEL not in labels:
            labels.append(SPEAR_LABEL)
    return labels


def canonical(level):
    pattern = level["pattern"]
    pattern_text = "null" if pattern is None else "[" + ",".join(wait_text(w) for w in pattern) + "]"
    ints = lambda xs: "[" + ",".join(str(x) for x in xs) + "]"
    return (
        '{"listLabel":{"__type":"List<int32>","value":' + ints(level["labels"]) + "},"
        '"listLadderCategory":{"__type":"List<LADDER_CATEGORY>","value":' + ints(level["ladders"]) + "},"
        '"listCastleCategory":{"__type":"List<CASTLE_CATEGORY>","value":' + ints(level["castles"]) + "},"
        '"EnemyData":{"__type":"EnemyData","value":{"m_category":' + str(level["enemy"])
        + ',"m_listFirePattern":' + pattern_text + "}},"
        '"iTowerHeight":{"__type":"int32","value":' + str(level["height"]) + "}}"
    )


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def read_level(path, faults, pool_level):
    """Parses and checks one file; returns the level or None."""
    name = os.path.basename(path)
    with open(path, "rb") as f:
        raw = f.read()
    if raw.startswith(b"\xef\xbb\xbf"):
        faults.add(name, "starts with a byte-order mark")
        return None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        faults.add(name, "not UTF-8 (%s)" % e)
        return None
    if text != text.rstrip():
        faults.add(name, "trailing white space or line break")

    def pairs(items):
        keys = [k for k, _ in items]
        if len(set(keys)) != len(keys):
            raise ValueError("duplicate key in %r" % keys)
        return items

    try:
        top = json.loads(text, object_pairs_hook=pairs)
    except ValueError as e:
        faults.add(name, "not valid JSON (%s)" % e)
        return None
    if not isinstance(top, list) or [k for k, _ in top] != [k for k, _ in KEYS]:
        faults.add(name, "keys are not exactly %s in this order" % [k for k, _ in KEYS])
        return None
    values = {}
    for (key, member), (want_key, want_tag) in zip(top, KEYS):
        if not isinstance(member, list) or [k for k, _ in member] != ["__type", "value"]:
            faults.add(name, 'key "%s" is not {"__type", "value"}' % key)
            return None
        if member[0][1] != want_tag:
            faults.add(name, 'key "%s" has type tag "%s", not "%s"' % (key, member[0][1], want_tag))
        values[key] = member[1][1]

    height = values["iTowerHeight"]
    castles = values["listCastleCategory"]
    ladders = values["listLadderCategory"]
    labels = values["listLabel"]
    enemy_value = values["EnemyData"]
    ok = True
    if not is_int(height) or not 3 <= height <= 12:
        faults.add(name, '"iTowerHeight" %r is not an integer from 3 to 12' % (height,))
        return None
    for key, lst, allowed in (("listCastleCategory", castles, (0, 1, 2, 3)),
                              ("listLadderCategory", ladders, (0, 1)),
                              ("listLabel", labels, (0, 1, 2, 3, 4, 5))):
        if not isinstance(lst, list) or not all(is_int(v) and v in allowed for v in lst):
            faults.add(name, '"%s" must be a list of values in %s' % (key, allowed))
            return None
    if len(castles) != height or len(ladders) != height:
        faults.add(name, "block lists hold %d castles and %d ladders for height %d" % (len(castles), len(ladders), height))
        ok = False
    if not isinstance(enemy_value, list) or [k for k, _ in enemy_value] != ["m_category", "m_listFirePattern"]:
        faults.add(name, '"EnemyData" must hold exactly "m_category" then "m_listFirePattern"')
        return None
    enemy = enemy_value[0][1]
    pattern = enemy_value[1][1]
    if not is_int(enemy) or enemy not in (ARCHER, BULKY, CANNON):
        faults.add(name, '"EnemyData" "m_category" %r is not 0, 1 or 2' % (enemy,))
        return None
    if pattern is not None:
        if not isinstance(pattern, list) or not all(isinstance(w, (int, float)) and not isinstance(w, bool) for w in pattern):
            faults.add(name, '"EnemyData" "m_listFirePattern" must be null or a list of numbers')
            return None
    if not ok:
        return None

    level = {"name": name, "height": height, "castles": castles, "ladders": ladders,
             "labels": labels, "enemy": enemy, "pattern": pattern}
    if canonical(level) != text:
        faults.add(name, "not written in the compact form the game writes (white space, number form or order)")

    # Blocks.
    if castles[-1] != FOOTHOLD or FOOTHOLD in castles[:-1]:
        faults.add(name, "FOOTHOLD must be the last block and only the last")
    if ladders[-1] != NORMAL:
        faults.add(name, "the foothold's ladder entry must be NORMAL")
    traps = [j for j, c in enumerate(castles) if c in (SPEAR, ROLLER)]
    if 0 in traps:
        faults.add(name, "a trap on the first floor, where the climb starts")
    if height - 2 in traps:
        faults.add(name, "a trap right under the foothold")
    if any(j + 1 in traps and j + 2 in traps for j in traps):
        faults.add(name, "three traps in a row")
    spears = [j for j, c in enumerate(castles) if c == SPEAR]
    if enemy == 2 and any(j + 2 in spears for j in spears):
        # All spears thrust together, and a blocked cannon ball knocks the knight back down
        # past the spear he just climbed by: one window cannot carry him past both.
        faults.add(name, "two spears two floors apart under a cannon")
    if any(ladders[j] == MOVE for j in traps):
        faults.add(name, "a moving ladder on a trap floor")
    if ladders[0] == MOVE:
        faults.add(name, "a moving ladder on the first floor")

    # Labels.
    want = expected_labels(enemy, castles, ladders)
    if labels != want:
        faults.add(name, '"listLabel" %s, the label rule gives %s' % (labels, want))

    # Fire pattern.
    if pattern is None:
        if pool_level:
            faults.add(name, "no fire pattern (random waits); ship an authored rhythm")
    else:
        lo = 2 if pool_level else 1
        if not lo <= len(pattern) <= 5:
            faults.add(name, "fire pattern of %d waits (want %d to 5)" % (len(pattern), lo))
        stops = [i for i, w in enumerate(pattern) if w >= 100]
        if stops and (stops != [len(pattern) - 1] or len(pattern) < 3):
            faults.add(name, "a stop (100 or more) belongs at the end of a volley of at least two throws")
        for w in pattern:
            if w < 100 and not 0.5 <= w <= 4:
                faults.add(name, "wait %s outside 0.5 to 4 s" % wait_text(w))
    return level


def read_folder(folder, prefix, faults, pool_level):
    if not os.path.isdir(folder):
        faults.add(folder, "missing folder")
        return []
    name_re = re.compile(r"^" + re.escape(prefix) + r"(\d{4})\.txt$")
    numbers = {}
    for name in os.listdir(folder):
        m = name_re.match(name)
        if m:
            numbers[int(m.group(1))] = name
        elif not name.startswith("."):
            faults.add(name, "unexpected file in %s" % folder)
    count = len(numbers)
    if sorted(numbers) != list(range(1, count + 1)):
        faults.add(folder, "files are not numbered 1..%d without gaps" % count)
    levels = []
    for k in sorted(numbers):
        level = read_level(os.path.join(folder, numbers[k]), faults, pool_level)
        if level is not None:
            levels.append(level)
    return levels


# ---------------------------------------------------------------------------
# Pools, as the level catalogue builds them


def is_filtered(labels, stage):
    if not labels:
        return True
    if stage > 100:
        if len(labels) == 1:
            return True
    elif stage <= 60 and stage % 10 in (1, 2, 3):
        if UNLOCKS[stage // 10][0] not in labels:
            return True
    return any(UNLOCK_STAGE[label] > stage for label in labels)


def filtered_pool(levels, stage):
    return [lv for lv in levels if not is_filtered(lv["labels"], stage)]


def stage_draw(stage):
    r = stage % 10
    if (r in (3, 6)) and stage != 13:
        return 3
    if r == 0:
        return 4
    return 2


def simulate(levels, seed, faults, challenge_every=None):
    """Walks stages 1..1000 the way the game does; optionally plays a challenge
    run now and then (the selector opens from stage 6). Returns the smallest
    pool seen before a draw."""
    rng = random.Random(seed)
    pool = []
    smallest = None
    for stage in range(1, 1001):
        if challenge_every and stage >= 6 and rng.random() < challenge_every:
            mode = rng.choice((1, 2))
            pool = filtered_pool(levels, 500)
            need = CHALLENGE_DRAW[mode]
            if len(pool) < need:
                faults.add("pool", "challenge mode %d before stage %d finds %d levels, needs %d" % (mode, stage, len(pool), need))
                return smallest
            for i in sorted(rng.sample(range(len(pool)), need), reverse=True):
                del pool[i]
        if stage % 10 == 1 or len(pool) <= 3:
            pool = filtered_pool(levels, stage)
        if stage in TUTORIAL_TABLE:
            continue
        need = stage_draw(stage)
        smallest = len(pool) if smallest is None else min(smallest, len(pool))
        if len(pool) < need:
            faults.add("pool", "stage %d finds %d levels, needs %d (seed %d)" % (stage, len(pool), need, seed))
            return smallest
        picks = rng.sample(range(len(pool)), need)
        if stage > 100:
            for i in picks:
                if len(pool[i]["labels"]) < 2:
                    faults.add("pool", "stage %d drew single-label %s" % (stage, pool[i]["name"]))
        for i in sorted(picks, reverse=True):
            del pool[i]
    return smallest


def label_text(labels):
    return "[" + ",".join(LABEL_NAMES[x] for x in labels) + "]"


def check_pools(normal, faults, quiet):
    sizes = {stage: len(filtered_pool(normal, stage)) for stage in range(1, 1001)}
    for stage, size in sizes.items():
        if size < MIN_POOL:
            faults.add("pool", "stage %d: filtered pool of %d levels (want %d or more)" % (stage, size, MIN_POOL))
    multi = sum(1 for lv in normal if len(lv["labels"]) >= 2)
    if multi < MIN_MULTI_LABEL:
        faults.add("pool", "%d levels with two labels or more (want %d)" % (multi, MIN_MULTI_LABEL))

    # Fresh pools right after each unlock hold only levels with that gimmick and nothing later.
    for position, (label, unlock) in enumerate(UNLOCKS):
        for stage in (unlock, unlock + 1, unlock + 2):
            for lv in filtered_pool(normal, stage):
                if label not in lv["labels"]:
                    faults.add("pool", "stage %d pool holds %s without %s" % (stage, lv["name"], LABEL_NAMES[label]))
                late = [x for x in lv["labels"] if UNLOCK_STAGE[x] > stage]
                if late:
                    faults.add("pool", "stage %d pool holds %s with later gimmicks" % (stage, lv["name"]))

    smallest = [simulate(normal, seed, faults) for seed in range(40)]
    smallest_mixed = [simulate(normal, 1000 + seed, faults, challenge_every=0.05) for seed in range(40)]

    if not quiet:
        print("normal pool: %d levels, %d with two labels or more" % (len(normal), multi))
        rows = [(1, 10), (11, 13), (14, 20), (21, 23), (24, 30), (31, 33), (34, 40), (41, 43),
                (44, 50), (51, 53), (54, 60), (61, 100), (101, 1000)]
        for lo, hi in rows:
            vals = [sizes[s] for s in range(lo, hi + 1)]
            print("  stages %4d-%-4d filtered pool %3d..%3d levels" % (lo, hi, min(vals), max(vals)))
        print("  challenge (stage 500 filter): %d levels" % len(filtered_pool(normal, 500)))
        print("  walk of stages 1..1000 over 40 seeds: smallest pool before a draw %d" % min(x for x in smallest if x is not None))
        print("  the same with challenge runs mixed in: smallest %d" % min(x for x in smallest_mixed if x is not None))
        groups = {}
        for lv in normal:
            groups.setdefault(tuple(lv["labels"]), []).append(lv["height"])
        for labels, heights in groups.items():
            print("  %-36s %3d levels, heights %2d..%-2d" % (label_text(labels), len(heights), min(heights), max(heights)))


def check_tutorial(tuto, faults):
    if len(tuto) < TUTORIAL_COUNT:
        faults.add("tuto", "%d tutorial levels, the tutorial table needs %d" % (len(tuto), TUTORIAL_COUNT))
        return
    for stage, indices in TUTORIAL_TABLE.items():
        enemy, gimmick = TUTORIAL_TEACHES[stage]
        for i in indices:
            lv = tuto[i]
            want = [enemy] + ([gimmick] if gimmick is not None else [])
            if lv["labels"] != want:
                faults.add(lv["name"], "stage %d teaches %s, the level carries %s" % (stage, label_text(want), label_text(lv["labels"])))
    first = tuto[0]
    if first["height"] > 4 or first["pattern"] is None or min(first["pattern"]) < 2.5:
        faults.add(first["name"], "stage 1 should be very short and slow")


def main(argv):
    quiet = "--quiet" in argv
    args = [a for a in argv if not a.startswith("--")]
    here = os.path.dirname(os.path.abspath(__file__))
    root = args[0] if args else os.path.join(here, "..", "assets", "levels")
    faults = Faults()
    tuto = read_folder(os.path.join(root, "tuto"), "Stage_tuto_", faults, pool_level=False)
    normal = read_folder(os.path.join(root, "normal"), "Stage_normal_", faults, pool_level=True)
    check_tutorial(tuto, faults)
    check_pools(normal, faults, quiet)
    for item in faults.items:
        print("FAULT " + item)
    if faults.items:
        print("%d fault(s)" % len(faults.items))
        return 1
    if not quiet:
        print("all %d tutorial and %d normal levels pass" % (len(tuto), len(normal)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
