#!/usr/bin/env python3
"""Maintainer script: lays the atlas frames out on their pages.

Input: tools/packer/frame_sizes.json (page list with each frame's base pixel
size). Output: assets/atlas/catalogue.json with every frame's rectangle, so
that the packer (C++) only renders and checks and never has to guess.

Run it after changing a frame size or adding a frame, then commit both files.
The layout rules it satisfies are the ones the packer and tests/tools/packer
check:
  RGBA8888: frames >= 1 px from the left/top edges, >= 2 px apart, the page
            cropped 1 px past its right-most and lowest frame (Forge page 0:
            1024 x 1024 with 5 px below its lowest frame).
  RGB888:   no spacing; the page is the bounding box of its frames.
Frames marked "fixed" keep their size; the others shrink together by one
factor per page until everything fits (largest factor first, 1.0 preferred).
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SPACING = 2
EDGE = 1


def byte_key(name):
    return name.encode("utf-8")


ORDERS = [
    lambda r, i: (-max(r), -r[0] * r[1], i),
    lambda r, i: (-r[0] * r[1], i),
    lambda r, i: (-r[1], -r[0], i),
    lambda r, i: (-r[0], -r[1], i),
]


def maxrects(bin_w, bin_h, rects):
    """Packs (w, h) rects, each already padded, into bin_w x bin_h.
    Best-short-side-fit MaxRects, deterministic; tries a few insertion
    orders. Returns positions or None."""
    for key in ORDERS:
        order = sorted(range(len(rects)), key=lambda i: key(rects[i], i))
        pos = maxrects_in_order(bin_w, bin_h, rects, order)
        if pos is not None:
            return pos
    return None


def maxrects_in_order(bin_w, bin_h, rects, order):
    free = [(0, 0, bin_w, bin_h)]
    placed = {}
    for i in order:
        w, h = rects[i]
        best = None
        for fx, fy, fw, fh in free:
            if w <= fw and h <= fh:
                short = min(fw - w, fh - h)
                longs = max(fw - w, fh - h)
                key = (short, longs, fy, fx)
                if best is None or key < best[0]:
                    best = (key, fx, fy)
        if best is None:
            return None
        _, x, y = best
        placed[i] = (x, y)
        new_free = []
        for fx, fy, fw, fh in free:
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                new_free.append((fx, fy, fw, fh))
                continue
            if x > fx:
                new_free.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                new_free.append((x + w, fy, fx + fw - x - w, fh))
            if y > fy:
                new_free.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                new_free.append((fx, y + h, fw, fy + fh - y - h))
        # drop contained rectangles
        pruned = []
        for a in new_free:
            contained = False
            for b in new_free:
                if a is not b and a != b and b[0] <= a[0] and b[1] <= a[1] and \
                        a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]:
                    contained = True
                    break
            if not contained and a not in pruned:
                pruned.append(a)
        free = pruned
    return [placed[i] for i in range(len(rects))]


def layout_rgba(page):
    W, H = page["width"], page["height"]
    bottom_gap = 5 if (page["family"], page["page"]) == ("Forge", 0) else 1
    frames = page["frames"]
    factor = 1.0
    while factor > 0.2:
        sizes = []
        for f in frames:
            if f.get("fixed") or factor == 1.0:
                sizes.append((f["width"], f["height"]))
            else:
                sizes.append((max(1, round(f["width"] * factor)), max(1, round(f["height"] * factor))))
        # A frame at x >= 1 whose padded box x..x+w+2 stays inside 1..W+1
        # ends at most at W-1, one pixel short of the page's right edge.
        bin_w = W - EDGE + SPACING - 1
        bin_h = H - EDGE + SPACING - bottom_gap
        pos = maxrects(bin_w, bin_h, [(w + SPACING, h + SPACING) for w, h in sizes])
        if pos is not None:
            rects = [[x + EDGE, y + EDGE, w, h] for (x, y), (w, h) in zip(pos, sizes)]
            # Push the right-most frame to the right edge and the lowest to
            # the bottom: nothing lies beyond either, so no gap shrinks.
            r = max(range(len(rects)), key=lambda i: (rects[i][0] + rects[i][2], -i))
            rects[r][0] = W - 1 - rects[r][2]
            b = max(range(len(rects)), key=lambda i: (rects[i][1] + rects[i][3], -i))
            rects[b][1] = H - bottom_gap - rects[b][3]
            return rects, factor
        factor = round(factor - 0.01, 2)
    sys.exit("cannot fit page %s %s %d" % (page["family"], page["format"], page["page"]))


def layout_rgb(page):
    # Frames side by side from the top-left corner, widest first (the map
    # floor strip, then the 2 x 2 "pixel" to its right).
    rects, x = [None] * len(page["frames"]), 0
    order = sorted(range(len(page["frames"])), key=lambda i: (-page["frames"][i]["width"], i))
    for i in order:
        f = page["frames"][i]
        rects[i] = [x, 0, f["width"], f["height"]]
        x += f["width"]
    w = x
    h = max(r[1] + r[3] for r in rects)
    if (w, h) != (page["width"], page["height"]):
        sys.exit("RGB888 page %s %d: frames give %dx%d, page is %dx%d" %
                 (page["family"], page["page"], w, h, page["width"], page["height"]))
    return rects, 1.0


def main():
    src = json.load(open(os.path.join(HERE, "frame_sizes.json")))
    out_pages = []
    for page in src["pages"]:
        names = [f["name"] for f in page["frames"]]
        if names != sorted(names, key=byte_key):
            sys.exit("frames of %s %s %d not in byte order" % (page["family"], page["format"], page["page"]))
        rects, factor = (layout_rgb if page["format"] == "RGB888" else layout_rgba)(page)
        if factor != 1.0:
            print("%s %s %d: large frames scaled by %.2f" % (page["family"], page["format"], page["page"], factor))
        out_pages.append({
            "family": page["family"], "format": page["format"], "page": page["page"],
            "width": page["width"], "height": page["height"],
            "frames": [{"name": f["name"], "x": r[0], "y": r[1], "width": r[2], "height": r[3]}
                       for f, r in zip(page["frames"], rects)],
        })
    doc = {"note": src["note"], "pages": out_pages}
    path = os.path.join(ROOT, "assets", "atlas", "catalogue.json")
    with open(path, "w") as fh:
        fh.write(dump(doc))
    print("wrote", path)


def dump(doc):
    # One frame per line: readable in a diff, stable from run to run.
    lines = ["{", '  "note": %s,' % json.dumps(doc["note"]), '  "pages": [']
    for pi, p in enumerate(doc["pages"]):
        lines.append('    {"family": %s, "format": %s, "page": %d, "width": %d, "height": %d, "frames": [' %
                     (json.dumps(p["family"]), json.dumps(p["format"]), p["page"], p["width"], p["height"]))
        for fi, f in enumerate(p["frames"]):
            lines.append('      {"name": %s, "x": %d, "y": %d, "width": %d, "height": %d}%s' %
                         (json.dumps(f["name"]), f["x"], f["y"], f["width"], f["height"],
                          "," if fi + 1 < len(p["frames"]) else ""))
        lines.append("    ]}" + ("," if pi + 1 < len(doc["pages"]) else ""))
    lines += ["  ]", "}", ""]
    return "\n".join(lines)


if __name__ == "__main__":
    main()
