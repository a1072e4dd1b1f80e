#!/usr/bin/env python3
# Writes the effect templates of assets/Prefabs/Particles/ (run from the top folder).
# The JSON files are the assets; this keeps their numbers in one readable place.
import json, os
OUT = 'assets/Prefabs/Particles'
FADE = ["#FFFFFFFF", "#FFFFFFFF", "#FFFFFFFF", "#FFFFFF00"]

S = 1.0  # size of the effect being written: lengths, speeds and pulls scale together

def ps(name, layer="Foreground", order=0, position=None, scale=None, **fields):
    for key in ("size", "speed", "gravity"):
        if key in fields: fields[key] = [round(v * S, 3) for v in fields[key]]
    if "radius" in fields: fields["radius"] = round(fields["radius"] * S, 3)
    if position is not None: position = [round(v * S, 3) for v in position]
    comp = {"type": "ParticleSystem"}
    comp.update(fields)
    o = {"name": name, "components": [comp, {"type": "ParticleRenderer", "sortingLayer": layer, "orderInLayer": order}]}
    if position is not None: o["position"] = position
    if scale is not None: o["scale"] = scale
    return o

def write(name, obj):
    with open(os.path.join(OUT, name + '.json'), 'w') as f:
        json.dump(obj, f, indent=1)
        f.write('\n')

S = 2.2
# Each copy draws from its own random source, seeded from its creation order, so two
# cracks in a row look different and a run still repeats.
# --- Crack: yolk drops and shell shards flying out of a soft splat.
write("Crack", {"name": "Crack", "children": [
    ps("Splat", order=0, burst=1, duration=0.1, lifetime=[0.32, 0.32], speed=[0, 0], size=[0.7, 0.7],
       startColors=["#FFE27A"], colorOverLife=["#FFFFFFC0", "#FFFFFF00"], sizeOverLife=[0.5, 1.3, 1.6]),
    ps("Yolk", order=1, burst=16, duration=0.1, lifetime=[0.45, 0.7], speed=[1.6, 3.6], direction=90, spread=220,
       gravity=[0, -14], drag=0.5, size=[0.13, 0.26], radius=0.08,
       startColors=["#FFB703", "#FFC93C", "#FB8500", "#FFD23F"], colorOverLife=FADE, sizeOverLife=[1, 0.9, 0.55]),
    ps("Shell", order=2, burst=10, duration=0.1, lifetime=[0.5, 0.75], speed=[2.2, 4.6], direction=90, spread=260,
       gravity=[0, -17], size=[0.2, 0.32], rotation=[0, 360], spin=[-800, 800], shape="Triangle", aspect=0.8,
       startColors=["#FFFFFF", "#F6E7C8", "#E2C48E", "#C9A97A"], colorOverLife=FADE),
]})

S = 1.6
# --- Release: the hand lets the egg go. A soft puff of air from the opening
# fingers and a few light motes drifting up; no yolk and no shell, so a drop
# never reads as a crack.
write("Release", {"name": "Release", "children": [
    ps("Puff", order=0, burst=10, duration=0.1, lifetime=[0.35, 0.5], speed=[0.8, 1.6], radius=0.15, radial=True,
       drag=4.0, size=[0.35, 0.5], sizeOverLife=[0.6, 1.1, 1.3],
       startColors=["#FFFFFF", "#F4F8FF", "#E8F1FF"], colorOverLife=["#FFFFFFB0", "#FFFFFF60", "#FFFFFF00"]),
    ps("Motes", order=1, burst=7, duration=0.1, lifetime=[0.45, 0.7], speed=[0.8, 1.8], direction=90, spread=140,
       gravity=[0, 1.5], drag=2.0, size=[0.06, 0.1], shape="Circle",
       startColors=["#FFFFFF", "#FFF6D8"], colorOverLife=FADE),
]})

S = 1.6
# --- Confetti: a fountain of fluttering paper strips in party colours.
write("Confetti", {"name": "Confetti", "children": [
    ps("Paper", order=3, burst=70, duration=0.2, lifetime=[1.4, 2.0], speed=[5, 10], direction=90, spread=75,
       gravity=[0, -8], drag=1.7, size=[0.17, 0.27], rotation=[0, 360], spin=[-600, 600], shape="Square", aspect=0.5,
       startColors=["#FF5E7E", "#FFD23F", "#3FA9F5", "#5BD66B", "#A66BFF", "#FF9F1C"],
       colorOverLife=["#FFFFFFFF", "#FFFFFFFF", "#FFFFFFFF", "#FFFFFF00"]),
    ps("Bits", order=3, burst=30, duration=0.2, lifetime=[1.0, 1.6], speed=[4, 8], direction=90, spread=90,
       gravity=[0, -8], drag=1.9, size=[0.07, 0.11], shape="Circle",
       startColors=["#FFFFFF", "#FFD23F", "#FF5E7E", "#3FA9F5"],
       colorOverLife=["#FFFFFFFF", "#FFFFFFFF", "#FFFFFF00"]),
]})

S = 1.5
# --- Firework: a flash, a ring of golden sparks, a second smaller burst and glitter.
write("Firework_win", {"name": "Firework_win", "children": [
    ps("Flash", order=4, burst=1, duration=0.1, lifetime=[0.28, 0.28], speed=[0, 0], size=[1.1, 1.1],
       startColors=["#FFF6C8"], colorOverLife=["#FFFFFFE0", "#FFFFFF00"], sizeOverLife=[0.3, 1.2, 1.4]),
    ps("Sparks", order=5, burst=52, duration=0.1, lifetime=[0.9, 1.3], speed=[4.5, 6.5], spread=360,
       gravity=[0, -3.5], drag=2.0, size=[0.1, 0.14], shape="Spark", stretch=0.07,
       startColors=["#FFFFFF", "#FFF3B0"], colorOverLife=["#FFC300FF", "#FF8C00FF", "#F3365EC0", "#D0105000"]),
    ps("Sparks2", order=5, position=[0.9, 1.1], startDelay=0.35, burst=30, duration=0.1, lifetime=[0.7, 1.0],
       speed=[3, 4.5], spread=360, gravity=[0, -3.5], drag=2.0, size=[0.08, 0.12], shape="Spark", stretch=0.07,
       startColors=["#FFFFFF"], colorOverLife=["#FF8FD8FF", "#C77DFFFF", "#5E60CEB0", "#5E60CE00"]),
    ps("Glitter", order=6, startDelay=0.25, rate=45, duration=0.9, lifetime=[0.3, 0.6], speed=[0.1, 0.5],
       spread=360, radius=2.3, gravity=[0, -1.2], size=[0.07, 0.12], shape="Square", rotation=[45, 45],
       startColors=["#FFFFFF", "#FFE066", "#FFF3B0"], colorOverLife=["#FFFFFF00", "#FFFFFFFF", "#FFFFFF00"]),
]})

S = 2.0
# --- Combo reset: a soft grey puff with a few specks of dust.
write("ComboReset", {"name": "ComboReset", "children": [
    ps("Puff", order=2, burst=16, duration=0.1, lifetime=[0.55, 0.85], speed=[0.9, 2.0], radius=0.3, radial=True,
       drag=3.2, gravity=[0, 0.8], size=[0.4, 0.65], sizeOverLife=[0.5, 1.2, 1.5],
       startColors=["#F2F2F2", "#DEDCD8", "#C9C6C0"], colorOverLife=["#FFFFFFF0", "#FFFFFFA0", "#FFFFFF00"]),
    ps("Dust", order=3, burst=9, duration=0.1, lifetime=[0.4, 0.6], speed=[2.2, 3.4], spread=360, gravity=[0, -7],
       size=[0.06, 0.1], startColors=["#8C8275", "#A59C90"], colorOverLife=FADE),
]})

S = 2.2
# --- Splashes: drops and spray thrown up, and a flat ring on the surface.
def splash(name, colors, ring):
    write(name, {"name": name, "children": [
        ps("Ring", order=1, scale=[1, 0.3], worldSpace=False, burst=1, duration=0.1, lifetime=[0.45, 0.45],
           speed=[0, 0], size=[0.8, 0.8], startColors=[ring], colorOverLife=["#FFFFFFB0", "#FFFFFF00"],
           sizeOverLife=[0.4, 1.4, 1.8]),
        ps("Drops", order=2, burst=24, duration=0.1, lifetime=[0.6, 0.95], speed=[3.2, 6.4], direction=90, spread=70,
           gravity=[0, -16], size=[0.12, 0.24], radius=0.15, sizeOverLife=[1, 0.85, 0.4],
           startColors=colors, colorOverLife=["#FFFFFFFF", "#FFFFFFFF", "#FFFFFF00"]),
        ps("Spray", order=3, burst=14, duration=0.1, lifetime=[0.35, 0.6], speed=[2.8, 5.2], direction=90, spread=110,
           gravity=[0, -14], size=[0.06, 0.09], shape="Spark", stretch=0.06,
           startColors=colors[:2], colorOverLife=FADE),
    ]})

splash("Splash1", ["#3FA9F5", "#7CC8FF", "#1E7FD0", "#B5E2FF"], "#9BD5FF")
splash("Splash2", ["#F5B700", "#FFC914", "#E09200", "#FFD84D"], "#F2C230")
splash("Splash3", ["#A4161A", "#D0312D", "#6A040F", "#E5625E"], "#C9484A")

S = 1.6
# --- Words springing in: a bold word with a dark outline and shadow, popping to a
# little more than full size, settling, sparkles around it, then fading out.
def word(name, text, fill, outline, font, sparkle, position):
    def t(child_name, color, offset, order):
        return {"name": child_name, "position": offset, "components": [
            {"type": "TextRenderer", "text": text, "fontSize": font, "bold": True, "color": color,
             "sortingLayer": "UI", "orderInLayer": order}]}
    d = font * 0.045
    outline_parts = [t("O%d" % i, outline, off, 11) for i, off in enumerate(
        [[d, 0], [-d, 0], [0, d], [0, -d], [d * 0.7, d * 0.7], [-d * 0.7, d * 0.7], [d * 0.7, -d * 0.7], [-d * 0.7, -d * 0.7]])]
    body = {"name": "Body", "scale": 0, "children": [
        t("Shadow", "#4A3520", [d * 0.8, -d * 1.6], 10)] + outline_parts + [
        t("Word", fill, [0, 0], 12),
        t("Shine", "#FFFFFF", [0, d * 0.6], 13)]}
    keys_scale = [{"time": 0, "value": 0}, {"time": 0.2, "value": 1.28, "ease": "OutQuad"},
                  {"time": 0.32, "value": 0.92, "ease": "InOutSine"}, {"time": 0.42, "value": 1.04, "ease": "InOutSine"},
                  {"time": 0.5, "value": 1.0, "ease": "InOutSine"}, {"time": 0.8, "value": 1.0},
                  {"time": 1.0, "value": 1.12, "ease": "InQuad"}]
    keys_rot = [{"time": 0, "value": -14}, {"time": 0.22, "value": 5, "ease": "OutQuad"},
                {"time": 0.4, "value": -2, "ease": "InOutSine"}, {"time": 0.5, "value": 0, "ease": "InOutSine"}]
    keys_alpha = [{"time": 0, "value": 0}, {"time": 0.08, "value": 1}, {"time": 0.78, "value": 1},
                  {"time": 1.0, "value": 0, "ease": "InQuad"}]
    keys_pos = [{"time": 0, "value": [0, -0.4]}, {"time": 0.25, "value": [0, 0], "ease": "OutQuad"},
                {"time": 0.8, "value": [0, 0.1]}, {"time": 1.0, "value": [0, 0.45], "ease": "InQuad"}]
    keys_shine = [{"time": 0, "value": "#FFFFFF00"}, {"time": 0.18, "value": "#FFFFFF00"},
                  {"time": 0.26, "value": "#FFFFFF8C"}, {"time": 0.45, "value": "#FFFFFF00"}]
    anim = {"type": "Animation", "autoPlay": "Show", "states": [{"name": "Show", "length": 1.0, "tracks": [
        {"path": "Body", "property": "scale", "keys": keys_scale},
        {"path": "Body", "property": "rotation", "keys": keys_rot},
        {"path": "Body", "property": "position", "keys": keys_pos},
        {"path": "Body", "property": "alpha", "keys": keys_alpha},
        {"path": "Body/Shine", "property": "color", "keys": keys_shine}]}]}
    stars = ps("Stars", layer="UI", order=9, startDelay=0.12, burst=18, duration=0.1, lifetime=[0.45, 0.7],
               speed=[1.8, 3.4], radius=font * 0.8, radial=True, drag=2.5, size=[0.14, 0.24], rotation=[45, 45],
               spin=[-200, 200], shape="Square", startColors=sparkle, colorOverLife=FADE, sizeOverLife=[0.6, 1, 0.2])
    root = {"name": name, "position": position, "components": [anim], "children": [body, stars]}
    write(name, root)

word("Perfect", "Perfect", "#FFC933", "#8A4B00", 1.45, ["#FFE066", "#FFFFFF", "#FFB627"], [0, 2.2])
word("Great", "Great", "#7EE05F", "#1E6B1A", 1.6, ["#C8F7A8", "#FFFFFF", "#7EE05F"], [0, 2.2])
word("Cool", "Cool", "#5CCBFA", "#0B4F8A", 1.7, ["#B5E7FF", "#FFFFFF", "#5CCBFA"], [0, 2.2])
word("Stop", "Stop", "#FF5A4E", "#7A0F0A", 2.6, ["#FFD0CC", "#FFFFFF", "#FF8A80"], [0, 0])
