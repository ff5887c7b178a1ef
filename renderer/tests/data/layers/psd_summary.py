# Prints what a layered PSD holds, one fact a line, for the layer tests.
import sys

from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
print("canvas", psd.width, psd.height)


def walk(layers, depth):
    for layer in layers:
        kind = "group" if layer.is_group() else "layer"
        mode = layer.blend_mode or layer._record.blend_mode
        print("  " * depth + kind, layer.name, mode.name.lower())
        if layer.is_group():
            walk(layer, depth + 1)


walk(psd, 0)
for x, y in [(int(a), int(b)) for a, b in (p.split(",") for p in sys.argv[2:])]:
    for layer in psd.descendants():
        if layer.is_group():
            continue
        image = layer.topil()
        pixel = image.getpixel((x - layer.left, y - layer.top)) if image else None
        mask = layer.mask.topil().getpixel((x, y)) if layer.mask and layer.mask.width else None
        print("pixel", layer.name, x, y, pixel, "mask", mask)
print("merged", psd.composite(force=False, ignore_preview=False).getpixel((0, 0)) if False else psd.topil().getpixel((16, 16)))
