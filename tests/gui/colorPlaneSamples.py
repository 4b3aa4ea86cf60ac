#!/usr/bin/env python3
"""Writes colorPlaneSamples.h: pixels of the colour picker's plane in its hue mode, from Python's
colorsys. Pixel (i, j) of the 256 x 256 plane with the ramp at z is the colour of hue z (a
fraction of the circle), saturation i / 255 and value (255 - j) / 255; channels are rounded bytes.

    colorPlaneSamples.py > colorPlaneSamples.h
"""
import colorsys

print("/* Made by colorPlaneSamples.py from Python's colorsys: {z, i, j, red, green, blue}. */")
print("#pragma once")
print()
print("struct ColorPlaneSample {")
print("  float z;")
print("  int i, j, r, g, b;")
print("};")
print("constexpr ColorPlaneSample colorPlaneSamples[] = {")
for z in (0.0, 0.1, 0.25, 0.5, 0.66, 0.9, 1.0):
    for i in range(0, 256, 17):
        for j in range(0, 256, 17):
            r, g, b = colorsys.hsv_to_rgb(z % 1.0, i / 255, (255 - j) / 255)
            print("    {%sf, %d, %d, %d, %d, %d}," % (repr(z), i, j, round(r * 255), round(g * 255), round(b * 255)))
print("};")
