#!/usr/bin/python3
"""Writes the shipped level files: the tutorial levels and the normal pool.

The committed files under assets/levels/ are the source of truth; this script
only produced them and can produce them again (the random draws are seeded).
Run tools/check_levels.py afterwards.

    /usr/bin/python3 tools/level_generator.py [--out ASSETS_LEVELS_DIR]
"""

import argparse
import os
import random
import re
import struct
import sys

# Block, ladder, enemy and label numbers as the game stores them.
CASTLE, SPEAR, ROLLER, FOOTHOLD = 0, 1, 2, 3
LADDER_NORMAL, LADDER_MOVE = 0, 1
ARCHER, BULKY, CANNON = 0, 1, 2
LABEL_MOVING_LADDER, LABEL_SPEAR, LABEL_ROLLER = 3, 4, 5

MIN_HEIGHT, MAX_HEIGHT = 3, 12


# ---------------------------------------------------------------------------
# File format


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def format_wait(value):
    """A fire-pattern wait as the game writes a float: 7 significant digits, no trailing zeros."""
    text = "%.7g" % float32(value)
    if "e" in text or "E" in text:
        raise ValueError("wait %r would need an exponent" % value)
    return text


def int_list(values):
    return "[" + ",".join(str(v) for v in values) + "]"


def level_labels(enemy, castles, ladders):
    """The label rule: enemy label, then moving ladder once, then spear/roller by first block."""
    labels = [enemy]
    if LADDER_MOVE in ladders:
        labels.append(LABEL_MOVING_LADDER)
    for block in castles:
        if block == ROLLER and LABEL_ROLLER not in labels:
            labels.append(LABEL_ROLLER)
        elif block == SPEAR and LABEL_SPEAR not in labels:
            labels.append(LABEL_SPEAR)
    return labels


def level_text(level):
    castles, ladders = level["castles"], level["ladders"]
    pattern = level["pattern"]
    pattern_text = "null" if pattern is None else "[" + ",".join(format_wait(w) for w in pattern) + "]"
    return (
        '{"listLabel":{"__type":"List<int32>","value":%s},'
        '"listLadderCategory":{"__type":"List<LADDER_CATEGORY>","value":%s},'
        '"listCastleCategory":{"__type":"List<CASTLE_CATEGORY>","value":%s},'
        '"EnemyData":{"__type":"EnemyData","value":{"m_category":%d,"m_listFirePattern":%s}},'
        '"iTowerHeight":{"__type":"int32","value":%d}}'
        % (
            int_list(level_labels(level["enemy"], castles, ladders)),
            int_list(ladders),
            int_list(castles),
            level["enemy"],
            pattern_text,
            len(castles),
        )
    )


# ---------------------------------------------------------------------------
# Tutorial levels, by list index. The tutorial table picks them per stage:
# 1: 0 | 2: 1 | 3: 1,1 | 4: 2,3 | 5: 3,3 | 11: 6,7 | 21: 4 | 31: 11 | 32: 12,13
# 41: 5 | 51: 15,16. Indices 8, 9, 10 and 14 are spares.


def tuto(enemy, castles, ladders, pattern):
    return {"enemy": enemy, "castles": castles, "ladders": ladders, "pattern": pattern}


TUTORIAL = [
    # 0, stage 1: three floors and a slow archer: learn to hold and let go.
    tuto(ARCHER, [0, 0, 3], [0, 0, 0], [3, 3.5]),
    # 1, stages 2 and 3: the arrow lesson; a steady archer so every climb meets arrows.
    tuto(ARCHER, [0, 0, 0, 3], [0, 0, 0, 0], [2, 2.5]),
    # 2, 3, stages 4 and 5: a little taller, a little quicker.
    tuto(ARCHER, [0, 0, 0, 3], [0, 0, 0, 0], [2, 1.8, 2.2]),
    tuto(ARCHER, [0, 0, 0, 0, 3], [0, 0, 0, 0, 0], [1.8, 1.5, 2.2]),
    # 4, stage 21: one spear in the middle, a lazy archer, so the spear's rhythm stands out.
    tuto(ARCHER, [0, 0, 1, 0, 0, 3], [0, 0, 0, 0, 0, 0], [2.5, 2]),
    # 5, stage 41: one roller in the middle, same calm archer.
    tuto(ARCHER, [0, 0, 2, 0, 0, 3], [0, 0, 0, 0, 0, 0], [2.5, 2]),
    # 6, 7, stage 11: first one moving ladder, then two.
    tuto(ARCHER, [0, 0, 0, 3], [0, 1, 0, 0], [2.5, 2]),
    tuto(ARCHER, [0, 0, 0, 0, 3], [0, 1, 0, 1, 0], [2, 2.2]),
    # 8, 9, 10: spares (moving ladders, then ladders with a spear).
    tuto(ARCHER, [0, 0, 0, 0, 3], [0, 0, 1, 1, 0], [1.8, 2.4]),
    tuto(ARCHER, [0, 0, 0, 0, 0, 3], [0, 1, 0, 0, 1, 0], [1.6, 2, 2.2]),
    tuto(ARCHER, [0, 0, 1, 0, 0, 0, 3], [0, 0, 0, 0, 1, 0, 0], [2, 2.5]),
    # 11, stage 31: the barrel thrower alone; barrels knock the knight back hard.
    tuto(BULKY, [0, 0, 0, 3], [0, 0, 0, 0], [3, 3.5]),
    # 12, 13, stage 32.
    tuto(BULKY, [0, 0, 0, 3], [0, 0, 0, 0], [2.8, 3.2]),
    tuto(BULKY, [0, 0, 0, 0, 3], [0, 0, 0, 0, 0], [2.5, 3, 2.5]),
    # 14: spare (barrels on a moving ladder).
    tuto(BULKY, [0, 0, 0, 0, 3], [0, 0, 1, 0, 0], [2.8, 3.2]),
    # 15, 16, stage 51: the cannon, slow at first.
    tuto(CANNON, [0, 0, 0, 3], [0, 0, 0, 0], [3, 3.5]),
    tuto(CANNON, [0, 0, 0, 0, 3], [0, 0, 0, 0, 0], [2.6, 3.2]),
]


# ---------------------------------------------------------------------------
# Fire patterns: short rhythms the player learns within a few throws.
# Tiers go from gentle to sharp; heavy throwers (barrels, cannon balls) get
# longer waits since one blocked hit already knocks the knight down.

ARCHER_PATTERNS = {
    1: [[2, 2.5], [2.2, 1.8], [2.5, 2, 2], [1.8, 2.4], [2, 1.6, 2.4], [2.4, 2.4, 1.6]],
    2: [[1.5, 1.5, 2.2], [1.2, 1.8], [1.6, 1.2, 2], [1.4, 2, 1.4, 2.6], [1.3, 1.3, 2.4], [1.8, 1.2, 1.2, 2.2]],
    3: [[1, 1.4, 2], [0.9, 0.9, 2], [1.2, 0.8, 1.6], [1, 1.6, 1, 2.2], [0.8, 1.5, 0.8, 1.5, 2.4], [1.1, 1.1, 1.1, 2]],
    4: [[0.7, 0.7, 1.8], [0.6, 1, 0.6, 1.8], [0.8, 0.6, 0.8, 2], [0.6, 0.6, 0.6, 2.2], [0.7, 1.2, 0.7, 1.2, 2]],
}

HEAVY_PATTERNS = {
    BULKY: {
        1: [[2.5, 3], [3, 2.5, 2.5], [2.8, 3.2], [2.6, 2.6, 3.4]],
        2: [[2, 2.5, 3], [2.2, 2.2, 3], [1.8, 3], [2.4, 1.8, 2.8]],
        3: [[1.6, 2.4, 1.6, 3], [1.5, 1.5, 2.8], [1.8, 1.4, 2.6], [1.4, 2.2, 2.8]],
    },
    CANNON: {
        1: [[2.5, 3.5], [3, 3], [2.8, 2.2, 3.2], [3.2, 2.6]],
        2: [[2, 2.8, 2.4], [2.2, 1.8, 3], [1.8, 2.6], [2.4, 2.4, 1.8, 3]],
        3: [[1.5, 2, 1.5, 3], [1.6, 1.6, 2.8], [1.4, 2.4, 1.8, 3], [1.5, 2.5, 2]],
    },
}

# Trap gauntlets: the thrower fires a short volley, then gives up (a wait of
# 100 or more stops it), leaving the player alone with the traps.
GAUNTLET_PATTERNS = [[1.2, 1.2, 100], [1, 1.5, 1, 100]]


def pattern_pool(enemy, tier):
    if enemy == ARCHER:
        return ARCHER_PATTERNS[tier]
    return HEAVY_PATTERNS[enemy][min(tier, 3)]


# ---------------------------------------------------------------------------
# Normal pool recipes, in the order the gimmicks unlock. Each row:
# (labels, count, heights (lo, hi), tiers (lo, hi), traps (lo, hi), moving ladders (lo, hi))
# The trap kinds follow from the labels; a level's labels are checked after layout.

RECIPES = [
    # Stages 1-10: archers only.
    ([0], 16, (3, 7), (1, 2), (0, 0), (0, 0)),
    # Moving ladder (stage 11).
    ([0, 3], 12, (4, 8), (1, 3), (0, 0), (1, 3)),
    # Spear (stage 21).
    ([0, 4], 10, (5, 9), (2, 3), (1, 2), (0, 0)),
    ([0, 3, 4], 6, (6, 10), (2, 3), (1, 2), (1, 2)),
    # Barrel thrower (stage 31).
    ([1], 8, (4, 8), (1, 2), (0, 0), (0, 0)),
    ([1, 3], 6, (5, 8), (2, 2), (0, 0), (1, 2)),
    ([1, 4], 6, (5, 9), (2, 2), (1, 2), (0, 0)),
    ([1, 3, 4], 4, (7, 10), (2, 3), (1, 2), (1, 2)),
    # Roller (stage 41).
    ([0, 5], 7, (6, 9), (2, 3), (1, 2), (0, 0)),
    ([1, 5], 5, (6, 9), (2, 3), (1, 2), (0, 0)),
    ([0, 4, 5], 3, (8, 11), (3, 4), (2, 3), (0, 0)),
    ([0, 5, 4], 3, (8, 11), (3, 4), (2, 3), (0, 0)),
    ([1, 4, 5], 2, (8, 11), (3, 3), (2, 3), (0, 0)),
    ([1, 5, 4], 2, (8, 11), (3, 3), (2, 3), (0, 0)),
    ([0, 3, 5], 3, (7, 10), (3, 3), (1, 2), (1, 2)),
    ([1, 3, 5], 3, (7, 10), (3, 3), (1, 2), (1, 2)),
    ([0, 3, 4, 5], 2, (9, 12), (4, 4), (2, 3), (1, 2)),
    ([1, 3, 4, 5], 2, (9, 12), (3, 3), (2, 3), (1, 2)),
    # Cannon (stage 51).
    ([2], 8, (5, 9), (1, 2), (0, 0), (0, 0)),
    ([2, 3], 5, (6, 10), (2, 3), (0, 0), (1, 3)),
    ([2, 4], 5, (7, 10), (2, 3), (1, 3), (0, 0)),
    ([2, 5], 5, (7, 10), (2, 3), (1, 3), (0, 0)),
    ([2, 3, 4], 3, (8, 11), (3, 3), (1, 3), (1, 2)),
    ([2, 3, 5], 3, (8, 11), (3, 3), (1, 3), (1, 2)),
    ([2, 4, 5], 2, (9, 12), (3, 3), (2, 3), (0, 0)),
    ([2, 5, 4], 2, (9, 12), (3, 3), (2, 3), (0, 0)),
    ([2, 3, 4, 5], 3, (10, 12), (3, 3), (2, 3), (1, 2)),
]

# Levels (recipe label set, index within the recipe) that become trap gauntlets.
GAUNTLETS = {((0, 4, 5), 2), ((0, 5, 4), 2), ((2, 3, 4, 5), 2)}


def trap_slots(height):
    """Floors that may carry a trap: never the first floor of a level (the knight
    starts his climb there, right off the foothold or the ground floor) and never
    the floor under the foothold (where he stands blocking the last throws)."""
    return list(range(1, height - 2))


def place_traps(rng, height, kinds, allow_pairs):
    """Positions for the given trap kinds; pairs of adjacent traps only when allowed,
    never three in a row."""
    slots = trap_slots(height)
    for _ in range(500):
        picks = sorted(rng.sample(slots, len(kinds)))
        adjacent = sum(1 for a, b in zip(picks, picks[1:]) if b == a + 1)
        triples = any(picks[i + 2] == picks[i] + 2 for i in range(len(picks) - 2))
        if triples or (adjacent and not allow_pairs) or adjacent > 1:
            continue
        return picks
    return None


def place_ladders(rng, castles, count, strict):
    """Moving ladders on plain walls above the first floor. In gentler levels a
    moving ladder never sits right above a trap: sinking back into it while
    blocking would be a cheap death."""
    height = len(castles)
    slots = [j for j in range(1, height - 1) if castles[j] == CASTLE]
    if strict:
        slots = [j for j in slots if castles[j - 1] == CASTLE]
    if len(slots) < count:
        return None
    ladders = [LADDER_NORMAL] * height
    for j in rng.sample(slots, count):
        ladders[j] = LADDER_MOVE
    return ladders


def build_level(rng, labels, heights, tiers, traps, moves, gauntlet):
    enemy = labels[0]
    gimmicks = labels[1:]
    want_spear = LABEL_SPEAR in gimmicks
    want_roller = LABEL_ROLLER in gimmicks
    want_moves = LABEL_MOVING_LADDER in gimmicks
    # The height is drawn first and kept while layouts are tried, so tall towers
    # come out as often as short ones.
    for attempt in range(4000):
        if attempt % 50 == 0:
            height = rng.randint(*heights)
        tier = rng.randint(*tiers)
        castles = [CASTLE] * (height - 1) + [FOOTHOLD]
        n_traps = rng.randint(*traps) if (want_spear or want_roller) else 0
        if want_spear and want_roller:
            n_traps = max(n_traps, 2)
        if n_traps:
            kinds = []
            if want_spear:
                kinds.append(SPEAR)
            if want_roller:
                kinds.append(ROLLER)
            while len(kinds) < n_traps:
                kinds.append(rng.choice(kinds[:2]))
            picks = place_traps(rng, height, kinds, allow_pairs=(tier >= 4 or gauntlet))
            if picks is None:
                continue
            rng.shuffle(kinds)
            for pos, kind in zip(picks, kinds):
                castles[pos] = kind
        n_moves = rng.randint(*moves) if want_moves else 0
        ladders = place_ladders(rng, castles, n_moves, strict=tier < 4)
        if ladders is None:
            continue
        if level_labels(enemy, castles, ladders) != labels:
            continue
        pattern = rng.choice(GAUNTLET_PATTERNS if gauntlet else pattern_pool(enemy, tier))
        return {"enemy": enemy, "castles": castles, "ladders": ladders, "pattern": list(pattern)}
    raise RuntimeError("no layout found for labels %r" % (labels,))


def difficulty(level):
    traps = sum(1 for c in level["castles"] if c in (SPEAR, ROLLER))
    moves = level["ladders"].count(LADDER_MOVE)
    pattern = level["pattern"]
    mean_wait = sum(w for w in pattern if w < 100) / max(1, sum(1 for w in pattern if w < 100))
    return (len(level["castles"]) + 2 * traps + moves, -mean_wait)


def normal_levels(seed=20240611):
    rng = random.Random(seed)
    levels = []
    seen = set()
    for labels, count, heights, tiers, traps, moves in RECIPES:
        group = []
        while len(group) < count:
            gauntlet = (tuple(labels), len(group)) in GAUNTLETS
            level = build_level(rng, labels, heights, tiers, traps, moves, gauntlet)
            key = level_text(level)
            if key in seen:
                continue
            seen.add(key)
            group.append(level)
        # Within one gimmick set, numbered from the gentlest up.
        group.sort(key=difficulty)
        levels.extend(group)
    return levels


def write_levels(folder, prefix, levels):
    os.makedirs(folder, exist_ok=True)
    pattern = re.compile(r"^" + re.escape(prefix) + r"\d{4}\.txt$")
    for name in os.listdir(folder):
        if pattern.match(name):
            os.remove(os.path.join(folder, name))
    for k, level in enumerate(levels, start=1):
        path = os.path.join(folder, "%s%04d.txt" % (prefix, k))
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(level_text(level))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "levels"))
    args = parser.parse_args(argv)
    normal = normal_levels()
    write_levels(os.path.join(args.out, "tuto"), "Stage_tuto_", TUTORIAL)
    write_levels(os.path.join(args.out, "normal"), "Stage_normal_", normal)
    print("wrote %d tutorial and %d normal levels under %s" % (len(TUTORIAL), len(normal), os.path.normpath(args.out)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
