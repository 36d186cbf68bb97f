"""Scene building: objects, components, references, and user-interface rectangles placed by anchors."""
from .files import r3, write_json


def asset(path):
    return {"asset": path}


def ref(oid, comp=None):
    return {"ref": oid, "component": comp} if comp else {"ref": oid}


def tmpl(path):
    return {"template": path}


def binding(oid, comp, method, arg=None):
    b = {"target": ref(oid, comp), "method": method}
    if arg is not None:
        b["argument"] = arg
    return b


def comp(kind, **fields):
    return {"type": kind, "fields": fields}


def mesh_view(mesh, material):
    return comp("MeshView", mesh=asset("meshes/%s.mesh" % mesh), material=asset("materials/%s.json" % material))


class Scene:
    def __init__(self, name):
        self.name, self.objects, self.ids = name, [], set()
        self.ui_rects = {}

    def add(self, oid, name=None, parent=None, pos=None, rot=None, scale=None, comps=(), active=True, tag=None):
        assert oid not in self.ids, oid
        self.ids.add(oid)
        o = {"id": oid, "name": name or oid}
        if tag:
            o["tag"] = tag
        if not active:
            o["active"] = False
        if parent:
            o["parent"] = parent
        t = {}
        if pos is not None:
            t["position"] = r3(pos)
        if rot is not None:
            t["rotation"] = r3(rot)
        if scale is not None:
            t["scale"] = r3(scale) if isinstance(scale, (list, tuple)) else r3([scale] * 3)
        if t:
            o["transform"] = t
        if comps:
            o["components"] = list(comps)
        self.objects.append(o)
        return oid

    def part(self, oid, parent, mesh, material, pos=(0, 0, 0), rot=None, scale=None, extra=()):
        return self.add(oid, parent=parent, pos=pos, rot=rot, scale=scale,
                        comps=[mesh_view(mesh, material)] + list(extra))

    # User interface: positions are anchored positions, turned into the local positions the platform
    # stores (relative to the parent's pivot), so layouts read as they would in a layout editor.
    def canvas(self, oid, sort=0, parent=None, active=True):
        self.ui_rects[oid] = ((1080, 1920), (0, 0))
        return self.add(oid, parent=parent, comps=[comp("Canvas", sortOrder=sort, designSize=[1080, 1920])],
                        active=active)

    def ui(self, oid, parent, amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), size=(100, 100), pos=(0, 0),
           comps=(), active=True, name=None):
        amax = amax or amin
        (pw, ph), (ppx, ppy) = self.ui_rects[parent]
        w = pw * (amax[0] - amin[0]) + size[0]
        h = ph * (amax[1] - amin[1]) + size[1]
        self.ui_rects[oid] = ((w, h), pivot)
        refx = -ppx * pw + (amin[0] + (amax[0] - amin[0]) * pivot[0]) * pw
        refy = -ppy * ph + (amin[1] + (amax[1] - amin[1]) * pivot[1]) * ph
        rect = comp("RectBox", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pivot), sizeDelta=list(size))
        return self.add(oid, name=name, parent=parent, pos=(refx + pos[0], refy + pos[1], 0), comps=[rect] + list(comps),
                        active=active)

    def save(self, path):
        write_json(path, {"name": self.name, "objects": self.objects})
