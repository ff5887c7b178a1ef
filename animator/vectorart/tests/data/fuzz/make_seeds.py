#!/usr/bin/env python3
"""Writes the art parsers' seed corpus into art/ beside this script: the
drawings of the tests' data folder, each operator family of the Illustrator
reader, hostile numbers, names, nesting and lengths, the three-layer drawing
cut short and with bytes changed (a fixed seed), and PDF pages whose content
reaches the PDF reader. The replay test imports every file; a fuzzer may
start from them. Run from this folder; the output is committed."""
import os
import random
import shutil

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "art")
data = os.path.dirname(here)
if os.path.isdir(out):
    shutil.rmtree(out)
os.makedirs(out)

HEADER = "%!PS-Adobe-3.0\n%%Creator: make_seeds.py\n%%BoundingBox: 0 0 200 150\n%%EndComments\n"


def write(name, body):
    mode = "wb" if isinstance(body, bytes) else "w"
    with open(os.path.join(out, name), mode) as f:
        f.write(body)


for fixture in ("three_layers.eps", "two_layers.ai", "two_layers.eps", "broken_lines.ai"):
    shutil.copy(os.path.join(data, fixture), os.path.join(out, fixture))

square = "0 0 m\n10 0 l\n10 10 l\n0 10 l\n"
art = {
    "curves.ai": "0 0 0 1 K\n2 w\n0 0 m\n10 20 30 20 40 0 c\n50 10 60 10 v\n70 0 80 5 y\n90 0 100 0 C\n"
                 "110 10 V\n120 0 Y\nS\n",
    "fills.ai": "1 0 0 0 k\n" + square + "f\n" + square + "F\n" + square + "s\n" + square + "b\n" + square + "B\n",
    "compound.ai": "*u\n" + square + "f\n2 2 m\n2 8 L\n8 8 L\n8 2 L\nf\n*U\n",
    "nested_compound.ai": "*u\n*u\n" + square + "f\n*U\n3 3 m\n6 3 l\n6 6 l\nf\n*U\n",
    "clip.ai": "q\n2 2 m\n8 2 l\n8 8 l\n2 8 l\nn\n-5 -5 m\n15 -5 l\n15 15 l\n-5 15 l\nf\nQ\n",
    "clip_unclosed.ai": "q\n2 2 m\n8 2 l\nn\n" + square + "f\n",
    "figure_eight.ai": "1 XR\n0 0 m\n10 10 l\n10 0 l\n0 10 l\nf\n",
    "open_stroke_clip.ai": "q\n0 0 m\n10 0 l\n10 10 l\n0 10 l\nn\n-5 5 m\n15 5 l\nS\nQ\n",
    "closed_stroke.ai": "1 J\n2 w\n0 0 m\n10 0 l\n10 10 l\n0 10 L\ns\n",
    "layers.ai": "1 1 1 1 0 0 1 10 20 30 Lb\n(A) Ln\n" + square + "f\nLB\n"
                 "0 1 1 1 0 0 2 10 20 30 Lb\n(B) Ln\nu\n" + square + "f\nU\nLB\n",
    "left_out.ai": "0 To\n(Hello) Tx\nTO\n1 2 3 4 5 6 7 8 9 10 11 12 13 XI\nBb\n1 2 3\nBB\n"
                   "1 2 3 4 5 6 7 8 9 10 11 p\n" + square + "f\n",
    "colours.ai": "0.5 0.5 0.5 0.5 k\n0.1 0.2 0.3 Xa\n(Spot) 0 0 0 1 0 1 x\n1 g\n" + square + "f\n",
    "guide.ai": square + "*f\n" + square + "N\n",
    "unbalanced.ai": "U\nU\n*U\nQ\nLB\n" + square + "f\nu\nu\n*u\nq\n",
    "deep_groups.ai": "u\n" * 3000 + square + "f\n" + "U\n" * 3000,
    "deep_compound.ai": "*u\n" * 500 + square + "f\n" + "*U\n" * 500,
    "hostile_numbers.ai": "1e308 1e308 m\n-1e308 1e20 l\nnan inf l\n-inf 0 l\n1e-320 0 l\n" + square + "f\n"
                          "99999999999999999999 0 m\n0 0 l\n1 1 l\nf\n",
    "far_point.ai": "0 0 m\n1e20 0 l\n1 1 l\nf\n" + square + "f\n",
    "many_operands.ai": " ".join(["1"] * 5000) + " m\n" + square + "f\n",
    "long_name.ai": "1 1 1 1 0 0 1 10 20 30 Lb\n(" + "N" * 5000 + ") Ln\n" + square + "f\nLB\n",
    "odd_strings.ai": "1 1 1 1 0 0 1 10 20 30 Lb\n(\\(unclosed \\\\ \\377) Ln\n(" + ")" * 3 + " Ln\n" + square + "f\nLB\n",
    "repeated_points.ai": "2 w\n" + "5 5 m\n" + "5 5 l\n" * 50 + "6 6 l\n" * 3 + "S\n",
    "many_paths.ai": "".join("%d 0 m\n%d 0 l\n%d 1 l\nf\n" % (i, i + 1, i) for i in range(500)),
    "empty_paths.ai": "m\nl\nc\nf\nS\n0 m\nf\n",
    "no_newline.ai": square.replace("\n", " ") + "f",
    "cr_lines.ai": square.replace("\n", "\r") + "f\r",
    "nul_bytes.ai": "0 0 m\n\0\0\0 10 0 l\n10 10 l\nf\n",
    "binary_tail.ai": square + "f\n%%BeginData: 100\n" + "\xff\xfe" * 40 + "\n%%EndData\n",
}
for name, body in art.items():
    write(name, HEADER + body)
write("header_only.eps", HEADER)
write("late_header.eps", "\0" * 200 + HEADER + square + "f\n")
write("eps_with_preview.eps", b"\xc5\xd0\xd3\xc6" + b"\0" * 26 + (HEADER + square + "f\n").encode())

# The three-layer drawing cut short and with bytes changed.
with open(os.path.join(data, "three_layers.eps"), "rb") as f:
    three = f.read()
for k in range(1, 10):
    write("three_cut_%d.eps" % k, three[:len(three) * k // 10])
rng = random.Random(160)
for k in range(12):
    b = bytearray(three)
    for _ in range(1 + k):
        b[rng.randrange(len(b))] = rng.randrange(256)
    write("three_flipped_%02d.eps" % k, bytes(b))


def pdf(content, extra=""):
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
               4: "<< /Length %d%s >>\nstream\n%s\nendstream" % (len(content), extra, content)}
    text = "%PDF-1.4\n"
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(text)
        text += "%d 0 obj\n%s\nendobj\n" % (n, objects[n])
    xref = len(text)
    text += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for n in sorted(objects):
        text += "%010d 00000 n \n" % offsets[n]
    text += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return text


page = "1 0 0 RG 0 0 1 rg 2 w 10 10 m 50 10 l 50 50 l h f 0 0 m 10 20 30 20 40 0 c S 5 5 20 20 re B"
write("page.pdf", pdf(page))
write("page_transformed.pdf", pdf("q 2 0 0 2 10 10 cm 0.5 g " + page + " Q 0 0 0 1 k 1 1 m 9 1 l 9 9 l f*"))
write("page_hostile.pdf", pdf("1e308 1e308 m 1e308 -1e308 l nan 0 l f 1e300 0 0 1e300 0 0 cm 0 0 m 1 1 l S "
                              + "q " * 300 + "Q " * 301 + "[1 2] 0 d /GS0 gs BT (x) Tj ET"))
write("page_bad_length.pdf", pdf(page, " /Length 999999"))
write("page_no_xref.pdf", pdf(page).split("xref")[0])
write("pdf_named.ai", pdf(page))
write("pdf_named.eps", pdf(page))
