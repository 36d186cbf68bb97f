#!/usr/bin/env python3
"""Generates the shipped game content: the loader scene, the level scenes, their templates, meshes,
materials, clips, state controllers, user-interface images and the upgrade catalogue.

Run from anywhere: python3 tools/gen_content.py. Only the standard library is used. The generator lives
in tools/content/, one module per kind of content: each level is one entry of LEVELS in
tools/content/levels.py, the shop's prices come from catalogue() in tools/content/catalogue.py, and
everything a level shares with the others is built by the same functions, so tuning the launcher or the
shop happens in one place. Sounds come from tools/gen_sounds.py.
"""
import json
import os

from content.catalogue import catalogue
from content.clips import clips
from content.files import ROOT, write_json
from content.level import level_scene
from content.levels import LEVELS, level_materials
from content.loader import loader_scene
from content.materials import base_materials, write_materials
from content.meshes import meshes
from content.obstacles import obstacle_templates
from content.ui_kit import images


def scene_list():
    mine = ["scenes/Loader.json"] + ["scenes/%s.json" % lv["name"] for lv in LEVELS]
    others = []
    path = os.path.join(ROOT, "scenes.json")
    if os.path.exists(path):
        with open(path) as f:
            for e in json.load(f).get("scenes", []):
                p = e if isinstance(e, str) else e.get("path")
                if p not in mine:
                    others.append(e)
    write_json("scenes.json", {"scenes": mine + others})


def main():
    base_materials()
    level_materials()
    meshes()
    images()
    clips()
    catalogue()
    obstacle_templates()
    loader_scene(len(LEVELS) + 1)
    for lv in LEVELS:
        level_scene(lv)
    write_materials()
    scene_list()


if __name__ == "__main__":
    main()
