#!/usr/bin/env python3
"""Writes three_layers.eps: three layers of Illustrator art with groups, a
compound fill with a hole, a clipping mask over a large square and a stroke.
Run from this folder. The debug canvas goldens beside it come from the
canvas test run with SUITE_UPDATE_GOLDEN=1, and three_layers.groups (the
imported scene's group tree) from the program's art render test run so."""

layers = [
    ("Back", "0.1 0.6 0.9 0 k\n", [
        "u\n0 0 m\n120 0 l\n120 80 l\n0 80 l\nf\n",
        "*u\n0.9 0.1 0.1 0 k\n10 10 m\n60 10 L\n60 60 L\n10 60 L\nf\n25 25 m\n25 45 L\n45 45 L\n45 25 L\nf\n*U\nU\n",
    ]),
    ("Middle", "0 0.8 0.2 0 k\n", [
        "u\nq\n70 20 m\n110 20 l\n110 70 l\n70 70 l\nn\n"
        "50 0 m\n200 0 l\n200 150 l\n50 150 l\nf\nQ\nU\n",
    ]),
    ("Front", "0 0 0 1 K\n3 w\n", [
        "u\n5 100 m\n40 140 80 60 115 100 c\nS\n"
        "0 0 0 1 k\n130 100 m\n150 100 l\n140 120 l\nf\nU\n",
    ]),
]

out = ["%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: make_three_layers.py\n%%BoundingBox: 0 0 200 150\n"
       "%AI5_FileFormat 4.0\n%%EndComments\n%%BeginSetup\n%%EndSetup\n"]
for i, (name, paint, groups) in enumerate(layers):
    out.append("1 1 1 1 0 0 %d 10 20 30 Lb\n(%s) Ln\n%s" % (i + 1, name, paint))
    out.extend(groups)
    out.append("LB\n")
out.append("%%PageTrailer\n%%Trailer\n")
with open("three_layers.eps", "w") as f:
    f.write("".join(out))
