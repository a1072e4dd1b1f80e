#!/usr/bin/env python3
"""Writes the eight screen templates of assets/Prefabs/UI/.

The screens are laid out on the 1080 x 1920 portrait canvas (y up). Their
controls keep to the top 30 % of the screen wherever a press below would also
reach the play field (the menu and the gameplay screen), and clear of the band
where the hand waits with the egg (about 75 % to 85 % of the height).

Run from the repository root:  python3 tools/ui_templates.py
"""

import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Prefabs", "UI")

INK = "#3B2A5C"       # the deep purple of badges and bars
CREAM = "#FFF8EC"
ORANGE = "#FFB52E"
GREEN = "#5BC26A"
WHITE = "#FFFFFF"


# ---------------------------------------------------------------- building blocks

def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=None, anchor_max=None):
    r = {"type": "ScreenRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "size": list(size), "position": list(pos)}
    r["pivot"] = list(pivot if pivot is not None else anchor)
    return r


def stretch(margin=0):
    return {"type": "ScreenRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-2 * margin, -2 * margin],
            "position": [0, 0], "pivot": [0.5, 0.5]}


def top_band(height):
    """The full width of the screen, `height` units down from its top edge."""
    return {"type": "ScreenRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
            "size": [0, height], "position": [0, 0]}


def image(sprite=None, color=WHITE, aspect=False, target=False, corner=0):
    c = {"type": "ScreenImage", "color": color, "raycastTarget": target}
    if sprite:
        c["sprite"] = {"asset": sprite}
    if aspect:
        c["preserveAspect"] = True
    if corner:
        c["cornerRadius"] = corner
    return c


def text(value, size=48, color=WHITE, bold=True, align="MiddleCenter"):
    return {"type": "ScreenText", "text": value, "fontSize": size, "color": color, "bold": bold,
            "alignment": align, "wrap": False}


def obj(name, *components, children=None, active=True, note=None):
    o = {}
    if note:
        o["$note"] = note
    o["name"] = name
    if not active:
        o["active"] = False
    o["components"] = list(components)
    if children:
        o["children"] = children
    return o


def key(t, v, ease=None):
    k = {"time": t, "value": v}
    if ease:
        k["ease"] = ease
    return k


def track(path, prop, *keys):
    return {"path": path, "property": prop, "keys": list(keys)}


def state(name, length, tracks, events=None, loop=False):
    s = {"name": name, "length": length, "loop": loop, "tracks": tracks}
    if events:
        s["events"] = events
    return s


def label_button(name, sprite, icon, caption, size=(560, 150), pos=(0, 0), anchor=(0.5, 0.5), font=60, on_click=None):
    """A wide button: its art, an icon on the left and a caption; `on_click` binds it to an operation."""
    w, h = size
    button = {"type": "Button"}
    if on_click:
        button["onClick"] = on_click
    return obj(name, rect(anchor, size, pos, pivot=(0.5, 0.5)), image(sprite, target=True), button,
               children=[
                   obj("Icon", rect((0, 0.5), (h * 0.72, h * 0.72), (h * 0.22, 4), pivot=(0, 0.5)),
                       image(icon, aspect=True)),
                   obj("Caption", rect((0.5, 0.5), (w - h, h), (h * 0.47, 4)), text(caption, font)),
               ])


def round_button(name, icon, size, pos, anchor, pivot):
    """A round icon button (the icons are round badges of their own)."""
    return obj(name, rect(anchor, (size, size), pos, pivot=pivot), image(icon, aspect=True, target=True),
               {"type": "Button"})


def dim(alpha="#140C24A8"):
    return obj("Dim", stretch(), image(color=alpha, target=True))


def sample_child(template, name):
    """The named object of one of the sample screens (ReviewCard, MoreGames), to place on a real screen."""
    with open(os.path.join(OUT, template + ".json")) as f:
        tree = json.load(f)

    def find(o):
        if o["name"] == name:
            return o
        for c in o.get("children", []):
            found = find(c)
            if found:
                return found
        return None

    return find(tree)


def more_games_link():
    """The store link of the menu, made small enough for the top band, left of the play button."""
    link = sample_child("MoreGames", "MoreGames")
    link["components"][0] = rect((0, 1), (240, 100), (16, -126), pivot=(0, 1))
    link["components"][1] = image("Sprites/UI/button", target=True)
    for child in link["children"]:
        r = child["components"][0]
        if child["name"] == "Badge":
            r.update({"size": [68, 68], "position": [12, 4]})
        if child["name"] == "Label":
            r.update({"size": [-92, 0], "position": [40, 4]})
            child["components"][1].update({"text": "MORE\nGAMES", "fontSize": 28, "wrap": False})
    return link


def review_card():
    """A player's review below the leave panel, as wide as it and clear of the pan; its paths start at the
    screen's root."""
    card = sample_child("ReviewCard", "ReviewCard")
    card["components"][0] = rect((0.5, 0.5), (860, 340), (0, -450))
    return card


def write(name, tree):
    path = os.path.join(OUT, name + ".json")
    with open(path, "w") as f:
        json.dump(tree, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path))


# ---------------------------------------------------------------- the screens

def loading():
    fade = state("TransitionLoading", 0.5, [track("", "alpha", key(0, 1), key(0.5, 0, "OutQuad"))])
    spin = state("Idle", 1.6, [track("Sun", "scale", key(0, 1), key(0.8, 1.06, "InOutQuad"), key(1.6, 1, "InOutQuad"))],
                 loop=True)
    return obj("Loading", stretch(),
               {"type": "UILoading", "loading": {"ref": "Bar/Fill"}, "percentText": {"ref": "Bar/Percent"}},
               {"type": "Animation", "states": [fade, spin], "autoPlay": "Idle"},
               note="The loading screen, up from launch until the menu is first shown; its bar follows the start-up chain.",
               children=[
                   obj("Back", stretch(), image(color="#FFE6B0", target=True)),
                   obj("Sun", rect((0.5, 0.62), (1100, 1100)), image("Sprites/soft_circle", color="#FFFFFFB0")),
                   obj("Logo", rect((0.5, 0.62), (620, 465)), image("Sprites/UI/logo_egg", aspect=True)),
                   obj("Title", rect((0.5, 0.43), (1000, 160)), text("SUNNYSIDE", 132, INK)),
                   obj("Tagline", rect((0.5, 0.43), (1000, 70), (0, -115)),
                       text("Get the egg into the pan", 46, "#8A6236", bold=False)),
                   obj("Bar", rect((0.5, 0.24), (820, 76)), image("Sprites/UI/bar_back"), children=[
                       obj("Fill", rect((0.5, 0.5), (792, 50)),
                           {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 0, "wholeNumbers": True,
                            "interactable": False, "disabledTint": WHITE, "showHandle": False,
                            "trackColor": "#00000000", "fillColor": ORANGE}),
                       obj("Percent", rect((0.5, 0), (400, 70), (0, -60), pivot=(0.5, 1)), text("0%", 44, INK)),
                   ]),
               ])


def black_out():
    flicker = [key(0, 0), key(0.12, 0.75), key(0.2, 0.15), key(0.32, 0.8), key(0.42, 0.35),
               key(0.9, 0.85, "InQuad")]
    pop_in = [key(0, 0), key(0.35, 1.15, "OutBack"), key(0.5, 1)]
    start = state("StartBlackout", 1.2, [
        track("Out", "active", key(0, True)),
        track("On", "active", key(0, False)),
        track("Dark", "alpha", *flicker),
        track("Out", "scale", *pop_in),
        track("Out", "alpha", key(0, 1), key(0.8, 1), key(1.1, 0, "InQuad")),
    ], events=[{"time": 1.2, "operation": "StartBlackOut", "component": "UIBlackOut"}])
    end = state("EndBlackout", 1.0, [
        track("Out", "active", key(0, False)),
        track("On", "active", key(0, True)),
        track("Dark", "alpha", key(0, 0.85), key(0.15, 0.85), key(0.75, 0, "OutQuad")),
        track("On", "scale", *pop_in),
        track("On", "alpha", key(0, 1), key(0.7, 1), key(0.95, 0, "InQuad")),
    ], events=[{"time": 1.0, "operation": "EndBlackOut", "component": "UIBlackOut"}])

    def caption(name, words, color, y=0.56):
        return obj(name, rect((0.5, y), (900, 400)), children=[
            obj("Bulb", rect((0.5, 1), (220, 220), pivot=(0.5, 1)), image("Sprites/UI/icon_light", aspect=True)),
            obj("Words", rect((0.5, 0), (900, 150), pivot=(0.5, 0)), text(words, 100, color)),
        ], active=False)

    return obj("BlackOut", stretch(),
               {"type": "UIBlackOut", "anim": {"ref": "", "component": "Animation"}},
               {"type": "Animation", "states": [start, end]},
               note="The black-out overlay: the lights flicker out at the start of a black-out stage and come back "
                    "with the light-on help; each animation ends with its hand-over to the play field's darkness.",
               children=[
                   obj("Dark", stretch(), image(color="#05060C00")),
                   # The word for the lights going out is the gameplay screen's banner
                   # ("Lights out!"), which waits until play shows; the bulb alone here, below it.
                   caption("Out", "", "#FFE27A", y=0.45),
                   caption("On", "LIGHTS ON!", WHITE),
               ])


def main_menu():
    def toggle(name, anchor, pos, icon):
        return obj(name, rect(anchor, (210, 96), pos, pivot=anchor), image(color="#3B2A5CCC", corner=48), children=[
            obj("Icon", rect((0, 0.5), (80, 80), (9, 0), pivot=(0, 0.5)), image(icon, aspect=True)),
            obj("Switch", rect((1, 0.5), (104, 56), (-14, 0), pivot=(1, 0.5)),
                {"type": "Switch", "isOn": True, "onColor": GREEN, "offColor": "#8C8799"}),
        ])

    pulse = state("Pulse", 1.4, [track("Top/Play", "scale", key(0, 1), key(0.7, 1.05, "InOutQuad"),
                                       key(1.4, 1, "InOutQuad"))], loop=True)
    return obj("MainMenu", stretch(),
               {"type": "UIMenu",
                "soundToggle": {"ref": "Top/Sound/Switch", "component": "Switch"},
                "vibrateToggle": {"ref": "Top/Vibrate/Switch", "component": "Switch"},
                "soundImage": {"ref": "Top/Sound/Icon", "component": "ScreenImage"},
                "vibrateImage": {"ref": "Top/Vibrate/Icon", "component": "ScreenImage"},
                "soundSprite": [{"asset": "Sprites/UI/icon_sound_on"}, {"asset": "Sprites/UI/icon_sound_off"}],
                "vibrateSprite": [{"asset": "Sprites/UI/icon_vibrate_on"}, {"asset": "Sprites/UI/icon_vibrate_off"}]},
               {"type": "Animation", "states": [pulse], "autoPlay": "Pulse"},
               note="The menu over the live stage. Its controls keep to the top of the screen, above the hand: "
                    "a press in the lower 70 % plays.",
               children=[
                   obj("Top", top_band(250), children=[
                       toggle("Sound", (0, 1), (22, -18), "Sprites/UI/icon_sound_on"),
                       toggle("Vibrate", (1, 1), (-22, -18), "Sprites/UI/icon_vibrate_on"),
                       obj("Title", rect((0.5, 1), (560, 96), (0, -18), pivot=(0.5, 1)), children=[
                           obj("Logo", rect((0, 0.5), (112, 84), (0, 0), pivot=(0, 0.5)),
                               image("Sprites/UI/logo_egg", aspect=True)),
                           obj("Shadow", rect((1, 0.5), (440, 104), (3, -5), pivot=(1, 0.5)),
                               text("SUNNYSIDE", 64, "#3B2A5C99")),
                           obj("Words", rect((1, 0.5), (440, 104), (0, 0), pivot=(1, 0.5)),
                               text("SUNNYSIDE", 64, WHITE)),
                       ]),
                       label_button("Play", "Sprites/UI/button_green", "Sprites/UI/icon_play", "PLAY",
                                    size=(360, 108), pos=(0, -176), anchor=(0.5, 1), font=52,
                                    on_click={"ref": "", "component": "UIMenu", "operation": "PlayButton"}),
                       more_games_link(),
                   ]),
               ])


def summary_card():
    """The bonus run's result, shown between the end of its time and the win."""
    def row(name, label, y):
        return obj(name, rect((0.5, 1), (700, 96), (0, y), pivot=(0.5, 1)), image(color="#3B2A5C1A", corner=30),
                   children=[
                       obj("Label", rect((0, 0.5), (440, 96), (30, 0), pivot=(0, 0.5)),
                           text(label, 46, INK, bold=False, align="MiddleLeft")),
                       obj("Value", rect((1, 0.5), (240, 96), (-30, 0), pivot=(1, 0.5)),
                           text("0", 56, INK, align="MiddleRight")),
                   ])
    return obj("Summary", rect((0.5, 0.5), (820, 640), (0, 40)), image("Sprites/UI/panel"), active=False, children=[
        obj("Title", rect((0.5, 1), (760, 120), (0, -50), pivot=(0.5, 1)), text("TIME'S UP!", 88, INK)),
        row("Caught", "Eggs caught", -200),
        row("Combo", "Best combo", -316),
        row("Record", "Record", -432),
    ])


def in_game():
    def help_button(name, icon, caption, x):
        """A help paid for with an advert: its icon, the advert mark, and a one-word caption inside the pill."""
        return obj(name, rect((1, 1), (170, 196), (x, -30), pivot=(1, 1)), image(color="#00000000", target=True),
                   {"type": "Button"}, active=False, children=[
                       obj("Icon", rect((0.5, 1), (136, 136), pivot=(0.5, 1)), image(icon, aspect=True)),
                       obj("Ad", rect((1, 1), (56, 56), (-4, 4), pivot=(1, 1)), image("Sprites/UI/icon_ad", aspect=True)),
                       obj("Caption", rect((0.5, 0), (170, 50), pivot=(0.5, 0)), image(color="#3B2A5CE6", corner=25),
                           children=[obj("Words", stretch(), text(caption, 30, WHITE))]),
                   ])

    return obj("InGame", stretch(),
               {"type": "UIGameplay",
                "pause": {"ref": "Pause", "component": "Button"},
                "stageText": {"ref": "Stage/Words", "component": "ScreenText"},
                "comboText": {"ref": "Combo/Count", "component": "ScreenText"},
                "combo": {"ref": "Combo"},
                "skipButton": {"ref": "Skip", "component": "Button"},
                "blackout": {"ref": "Light", "component": "Button"},
                "giantEgg": {"ref": "Giant", "component": "Button"},
                "timerText": {"ref": "Timer", "component": "ScreenText"},
                "banner": {"ref": "Banner"},
                "bannerText": {"ref": "Banner/Words", "component": "ScreenText"},
                "bonusSummary": {"ref": "Summary"},
                "summaryCaught": {"ref": "Summary/Caught/Value", "component": "ScreenText"},
                "summaryCombo": {"ref": "Summary/Combo/Value", "component": "ScreenText"},
                "summaryRecord": {"ref": "Summary/Record/Value", "component": "ScreenText"}},
               note="The gameplay screen: pause, the stage caption, the bonus timer and combo, and the helps "
                    "(shown only with a rewarded advert ready), all in the top band of the screen.",
               children=[
                   round_button("Pause", "Sprites/UI/icon_pause", 132, (24, -24), (0, 1), (0, 1)),
                   obj("Stage", rect((0.5, 1), (384, 112), (0, -34), pivot=(0.5, 1)), image("Sprites/UI/badge"),
                       children=[obj("Words", stretch(), text("STAGE 1", 42, WHITE))]),
                   obj("Timer", rect((0.5, 1), (220, 112), (0, -160), pivot=(0.5, 1)),
                       image(color=ORANGE, corner=50), text("30", 72, INK), active=False),
                   # The combo sits at the left edge, beside the flipper, where the bonus
                   # eggs (thrown down the middle lanes) do not fall.
                   obj("Combo", rect((0, 0.6), (250, 130), (150, 0), pivot=(0.5, 0.5)), image("Sprites/UI/badge"),
                       active=False, children=[
                           obj("Label", rect((0.5, 1), (200, 44), (0, 6), pivot=(0.5, 0)), image(color=ORANGE, corner=22),
                               children=[obj("Words", stretch(), text("COMBO", 30, INK))]),
                           obj("Count", stretch(), text("0x", 66, "#FFE27A")),
                       ]),
                   # A stage of another kind says so as it begins; below the hand's band,
                   # above the stage's middle, where the egg has not got to yet.
                   obj("Banner", rect((0.5, 0.64), (960, 200)), image(color="#3B2A5CE6", corner=60), active=False,
                       children=[obj("Words", stretch(), dict(text("", 64, "#FFE27A"), wrap=True))]),
                   summary_card(),
                   # Inside the frame's purple edge, with a gap between the two that can show together.
                   help_button("Skip", "Sprites/UI/icon_skip", "SKIP", -260),
                   help_button("Light", "Sprites/UI/icon_light", "LIGHT", -66),
                   help_button("Giant", "Sprites/UI/icon_giant", "BIGGER", -66),
               ])


def panel(children, height=940, y=40):
    return obj("Panel", rect((0.5, 0.5), (860, height), (0, y)), image("Sprites/UI/panel", target=True),
               children=children)


def pause():
    pop = state("Open", 0.3, [track("Panel", "scale", key(0, 0.7), key(0.3, 1, "OutBack")),
                              track("Dim", "alpha", key(0, 0), key(0.2, 0.66))])
    sound = obj("Sound", rect((0.5, 0.5), (560, 120), (0, -350)), image(color="#3B2A5C1A", corner=60), children=[
        obj("Icon", rect((0, 0.5), (92, 92), (18, 0), pivot=(0, 0.5)), image("Sprites/UI/icon_sound_on", aspect=True)),
        obj("Caption", rect((0, 0.5), (260, 100), (128, 0), pivot=(0, 0.5)), text("SOUND", 52, INK, align="MiddleLeft")),
        obj("Switch", rect((1, 0.5), (128, 68), (-24, 0), pivot=(1, 0.5)),
            {"type": "Switch", "isOn": True, "onColor": GREEN, "offColor": "#8C8799"}),
    ])
    return obj("Pause", stretch(),
               {"type": "UIPaused", "resume": {"ref": "Panel/Resume", "component": "Button"},
                "backMenu": {"ref": "Panel/Menu", "component": "Button"},
                "restart": {"ref": "Panel/Restart", "component": "Button"},
                "soundToggle": {"ref": "Panel/Sound/Switch", "component": "Switch"},
                "soundImage": {"ref": "Panel/Sound/Icon", "component": "ScreenImage"}},
               {"type": "Animation", "states": [pop], "autoPlay": "Open", "realTime": True},
               note="The pause screen over the gameplay screen; game time stands still, so it opens on real time.",
               children=[
                   dim(),
                   panel([
                       obj("Title", rect((0.5, 1), (760, 130), (0, -60), pivot=(0.5, 1)), text("PAUSED", 104, INK)),
                       label_button("Resume", "Sprites/UI/button_green", "Sprites/UI/icon_play", "RESUME",
                                    pos=(0, 200)),
                       label_button("Restart", "Sprites/UI/button", "Sprites/UI/icon_restart", "RESTART",
                                    pos=(0, 30)),
                       label_button("Menu", "Sprites/UI/button", "Sprites/UI/icon_home", "MENU", pos=(0, -140)),
                       sound,
                   # Resume nearest the screen's middle: a focus ring comes up on it.
                   ], height=1040, y=-160),
               ])


def leave_confirm():
    pop = state("Open", 0.3, [track("Panel", "scale", key(0, 0.7), key(0.3, 1, "OutBack")),
                              track("Dim", "alpha", key(0, 0), key(0.2, 0.66))])
    return obj("LeaveConf", stretch(),
               {"type": "UILeaveConfirm", "exit": {"ref": "Panel/Exit", "component": "Button"},
                "back": {"ref": "Panel/Back", "component": "Button"},
                "crackedEgg": {"asset": "Sprites/egg_cracked"},
                "egg": {"ref": "Panel/Egg", "component": "ScreenImage"}},
               {"type": "Animation", "states": [pop], "autoPlay": "Open"},
               note="The leave confirmation: exit cracks the egg and closes the game a moment later.",
               children=[
                   dim(),
                   panel([
                       obj("Title", rect((0.5, 1), (780, 120), (0, -70), pivot=(0.5, 1)),
                           text("LEAVING ALREADY?", 64, INK)),
                       obj("Egg", rect((0.5, 0.6), (230, 260)), image("Sprites/egg", aspect=True)),
                       obj("Question", rect((0.5, 0.5), (780, 60), (0, -135)),
                           text("The egg will miss you!", 44, "#8A6236", bold=False)),
                       label_button("Back", "Sprites/UI/button_green", "Sprites/UI/icon_home", "STAY",
                                    size=(360, 140), pos=(-192, -320), font=52),
                       label_button("Exit", "Sprites/UI/button", "Sprites/UI/icon_close", "EXIT",
                                    size=(360, 140), pos=(192, -320), font=52),
                   ], height=820, y=160),
                   review_card(),
               ])


def transition():
    stars = [track("Stars/S%d" % i, "scale", key(0, 0), key(0.06 * i, 0), key(0.06 * i + 0.22, 1, "OutBack"))
             for i in (1, 2, 3)]
    show = state("Show", 0.7, [
        track("Back", "alpha", key(0, 0), key(0.15, 1, "OutQuad")),
        track("Words", "scale", key(0, 0.6), key(0.3, 1, "OutBack")),
    ] + stars)
    return obj("Transition", stretch(), {"type": "UITransition"},
               {"type": "Animation", "states": [show], "autoPlay": "Show"},
               note="The between-stages overlay: it covers the play field while the next stage is put in place.",
               children=[
                   obj("Back", stretch(), image(color=ORANGE, target=True)),
                   obj("Glow", rect((0.5, 0.55), (1300, 1300)), image("Sprites/soft_circle", color="#FFF1C8")),
                   obj("Stars", rect((0.5, 0.63), (720, 220)), children=[
                       obj("S1", rect((0.14, 0.38), (170, 170)), image("Sprites/UI/star", aspect=True)),
                       obj("S2", rect((0.5, 0.55), (220, 220)), image("Sprites/UI/star", aspect=True)),
                       obj("S3", rect((0.86, 0.38), (170, 170)), image("Sprites/UI/star", aspect=True)),
                   ]),
                   obj("Words", rect((0.5, 0.5), (1000, 300)), children=[
                       obj("Clear", rect((0.5, 0.65), (1000, 150)), text("STAGE CLEAR!", 112, INK)),
                       obj("Next", rect((0.5, 0.04), (420, 88)), image(color=INK, corner=44),
                           children=[obj("Words", stretch(), text("NEXT STAGE", 50, WHITE))]),
                   ]),
               ])


def menu_to_game():
    cover = state("Cover", 1.8, [
        track("", "alpha", key(0, 0), key(0.3, 1, "OutQuad"), key(1.25, 1), key(1.75, 0, "InQuad")),
        # The logo fades in exactly over the loading screen's (same place, same size),
        # so the cross-fade shows one yolk; it grows only as the cover goes.
        track("Logo", "scale", key(0, 1), key(1.25, 1), key(1.75, 1.2, "InQuad")),
    ])
    return obj("MenuToGame", stretch(), {"type": "UIMenuToGame"},
               {"type": "Animation", "states": [cover], "autoPlay": "Cover"},
               note="The full-screen cover shown while a session starts under it and the menu is put in place.",
               children=[
                   obj("Back", stretch(), image(color=INK, target=True)),
                   obj("Sun", rect((0.5, 0.62), (1100, 1100)), image("Sprites/soft_circle", color="#FFD44A90")),
                   obj("Logo", rect((0.5, 0.62), (620, 465)), image("Sprites/UI/logo_egg", aspect=True)),
                   obj("Title", rect((0.5, 0.43), (1000, 160)), text("SUNNYSIDE", 132, WHITE)),
               ])


if __name__ == "__main__":
    write("Loading", loading())
    write("BlackOut", black_out())
    write("MainMenu", main_menu())
    write("InGame", in_game())
    write("Pause", pause())
    write("LeaveConf", leave_confirm())
    write("Transition", transition())
    write("MenuToGame", menu_to_game())
