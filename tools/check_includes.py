#!/usr/bin/env python3
"""Holds the include graph to the library table of docs/architecture.md.

Fails (exit 1, one line per fault) when:
- the table and the build (cmake/*.cmake) disagree on a library's folders or the libraries it links;
- a file includes a header of a library its own library does not link (directly or through the
  libraries it links publicly);
- a file includes another library's private header (a header under a folder's `internal/`);
- a file includes an outside library (SDL2, Bullet, nlohmann's JSON, ...) its row does not name, or a
  public header includes one at all;
- the folders' include graph has a cycle other than between the folders of one library.

`--self-test` adds files with known faults to the real tree and checks that each one is reported.
Standard library only; run from anywhere.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# An angle include's first path part (or file name prefix) -> the outside library the table names.
OUTSIDE = [
    ("SDL", "SDL2"), ("epoxy/", "GL"), ("GL/", "GL"), ("GLES", "GL"), ("AL/", "OpenAL"), ("bullet/", "Bullet"),
    ("btBullet", "Bullet"), ("BulletCollision/", "Bullet"), ("BulletDynamics/", "Bullet"), ("LinearMath/", "Bullet"),
    ("sqlite3", "SQLite"), ("unicode/", "ICU"), ("nlohmann/", "JSON"), ("stb/", "stb"), ("stb_", "stb"), ("imgui", "ImGui"),
    ("backends/imgui", "ImGui"), ("spdlog/", "spdlog"), ("CLI/", "CLI11"), ("emscripten", "emscripten"),
    ("curl/", "curl"), ("httplib", "httplib"), ("libpq", "PostgreSQL"), ("glm/", "glm"),
]

# Files outside src/ whose include rules are not a table row: a test folder is its library's own target.
TEST_ROOTS = ("tests", "bench", "fuzz")
# Programs that drive a library's private parts on purpose: path prefix -> libraries whose private
# headers they may include.
PRIVATE_READERS = {"fuzz/": ["platform_content", "platform_json"]}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TICKED = re.compile(r"`([^`]+)`")


class Library:
    def __init__(self, name, folders, links, private, outside):
        self.name, self.folders, self.links, self.private, self.outside = name, folders, links, private, outside


def read(path, extra):
    rel = os.path.relpath(path, ROOT)
    if rel in extra:
        return extra[rel]
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def parse_table(text):
    """The rows of the table under "## Libraries": library, folders, links (and so may include), outside."""
    libs = {}
    section = text.split("## Libraries", 1)[-1].split("\n## ", 1)[0]
    for line in section.splitlines():
        if not line.startswith("| `"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 4:
            continue
        names = TICKED.findall(cells[0])
        folders = TICKED.findall(cells[1])
        links, private = [], set()
        for part in cells[2].split(","):
            ticked = TICKED.findall(part)
            if ticked:
                links.append(ticked[0])
                if "(private)" in part:
                    private.add(ticked[0])
        outside = {p.split("(")[0].strip() for p in cells[3].split(",") if p.split("(")[0].strip()}
        for n in names:
            libs[n] = Library(n, folders, links, private, outside)
    return libs


def parse_build(extra):
    """skytoss_module(name dirs deps...) and target_link_libraries(name PRIVATE ...) of the cmake files."""
    modules = {}
    for f in ("cmake/modules.cmake", "cmake/web-app.cmake"):
        path = os.path.join(ROOT, f)
        if not os.path.exists(path):
            continue
        text = re.sub(r"#[^\n]*", "", read(path, extra))
        for m in re.finditer(r"skytoss_module\(([^)]*)\)", text):
            words = m.group(1).split()
            name, dirs, deps = words[0], words[1].strip('"').split(";"), words[2:]
            entry = modules.setdefault(name, {"dirs": set(), "links": set(), "private": set()})
            entry["dirs"] |= {d[len("src/"):] for d in dirs if d.startswith("src/")}
            entry["links"] |= set(deps)
        for m in re.finditer(r"target_link_libraries\((\w+)\s+PRIVATE\s+([^)]*)\)", text):
            if m.group(1) in modules:
                modules[m.group(1)]["private"] |= set(m.group(2).split())
                modules[m.group(1)]["links"] |= set(m.group(2).split())
    return modules


def check_table_against_build(libs, modules):
    faults = []
    for name, m in sorted(modules.items()):
        if name not in libs:
            faults.append("docs/architecture.md: no row for the library %s" % name)
            continue
        lib = libs[name]
        # The web's text library is one folder deeper; it is the same library.
        dirs = {d for d in m["dirs"] if not any(d.startswith(f + "/") for f in lib.folders)}
        if dirs != set(lib.folders):
            faults.append("docs/architecture.md: %s has folders %s in the build, %s in the table" %
                          (name, sorted(dirs), sorted(lib.folders)))
        ours = {d for d in m["links"] if d in libs}
        if ours != set(lib.links):
            faults.append("docs/architecture.md: %s links %s in the build, %s in the table" %
                          (name, sorted(ours), sorted(lib.links)))
        if {d for d in m["private"] if d in libs} != lib.private:
            faults.append("docs/architecture.md: %s links %s privately in the build, %s in the table" %
                          (name, sorted(m["private"] & set(libs)), sorted(lib.private)))
    return faults


def reachable(libs):
    """Per library: the libraries whose headers it may include: what it links, and what those link
    publicly (a private link's headers stay with the library that links it)."""
    def public(name, seen):
        for dep in libs[name].links:
            if dep in libs and dep not in libs[name].private and dep not in seen:
                seen.add(dep)
                public(dep, seen)

    out = {}
    for start in libs:
        seen = {start}
        for dep in libs[start].links:
            if dep in libs and dep not in seen:
                seen.add(dep)
                public(dep, seen)
        out[start] = seen
    return out


def table_cycles(libs):
    faults, state = [], {}

    def visit(n, path):
        state[n] = 1
        for d in libs[n].links:
            if d not in libs:
                continue
            if state.get(d) == 1:
                faults.append("docs/architecture.md: the libraries link in a cycle: %s" % " -> ".join(path + [d]))
            elif d not in state:
                visit(d, path + [d])
        state[n] = 2

    for n in sorted(libs):
        if n not in state:
            visit(n, [n])
    return faults


def owner_of(rel, folder_owner):
    """(library, folder) of a repository path under src/ or app/, or (None, None)."""
    if rel.startswith("src/"):
        sub = rel[len("src/"):]
    elif rel.startswith("app/"):
        sub = rel
    else:
        return None, None
    best = None
    for folder in folder_owner:
        if sub == folder or sub.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return (folder_owner[best], best) if best else (None, None)


def internal_owner(rel, folder_owner):
    """The library whose private header `rel` is, or None for a public one."""
    if "/internal/" not in rel:
        return None
    return owner_of(rel.split("/internal/")[0] + "/internal", folder_owner)[0]


def source_files(extra):
    files = []
    for top in ("src", "app") + TEST_ROOTS:
        for d, _, names in os.walk(os.path.join(ROOT, top)):
            rel_d = os.path.relpath(d, ROOT)
            # Stand-in system headers of the web build are the outside libraries themselves.
            if rel_d.startswith("src/platform/web/include"):
                continue
            for n in names:
                if n.endswith((".h", ".hpp", ".cpp", ".cc")):
                    files.append(os.path.join(rel_d, n))
    for rel in extra:
        if rel not in files:
            files.append(rel)
    return sorted(files)


def outside_of(target):
    for prefix, name in OUTSIDE:
        if target.startswith(prefix):
            return name
    return None


def check_files(libs, extra):
    faults = []
    folder_owner = {f: lib.name for lib in libs.values() for f in lib.folders}
    may_include = reachable(libs)
    internal_dirs = {}
    for lib in libs.values():
        for f in lib.folders:
            base = f if f.startswith("app") else "src/" + f
            internal_dirs.setdefault(lib.name, []).append(os.path.join(ROOT, base, "internal"))
    edges = {}
    all_files = set(source_files(extra))
    for rel in sorted(all_files):
        text = read(os.path.join(ROOT, rel), extra)
        lib, folder = owner_of(rel, folder_owner)
        top = rel.split("/")[0]
        tester = None  # the library a test folder belongs to
        if top in TEST_ROOTS and top == "tests":
            parts = rel.split("/")[1:-1]
            while parts and tester is None:
                tester = owner_of("src/" + "/".join(parts), folder_owner)[0]
                parts = parts[:-1]
        # Whose private headers this file may include, and from which folders a bare name resolves.
        privy = set()
        if lib:
            privy = {lib} | libs[lib].private
        elif tester:
            privy = {tester} | libs[tester].private
        for prefix, names in PRIVATE_READERS.items():
            if rel.startswith(prefix):
                privy |= set(names)
        public_header = rel.startswith("src/") and rel.endswith((".h", ".hpp")) and "/internal/" not in rel
        search = [os.path.dirname(os.path.join(ROOT, rel)), os.path.join(ROOT, "src"), ROOT]
        if top == "tests":
            search.append(os.path.join(ROOT, "tests"))
        # A library's own internal folder, and those of the libraries it links privately (which export
        # theirs to it), are on its include path.
        for p in sorted(privy):
            search += internal_dirs.get(p, [])
        for lineno, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = "%s:%d" % (rel, lineno)
            if kind == "<":
                name = outside_of(target)
                if name and lib:
                    if public_header:
                        faults.append("%s: the public header includes <%s> (%s); a private header goes in "
                                      "internal/" % (where, target, name))
                    elif name not in libs[lib].outside:
                        faults.append("%s: %s includes <%s>, but its row names no %s" % (where, lib, target, name))
                continue
            found = None
            for base in search:
                cand = os.path.normpath(os.path.join(base, target))
                relc = os.path.relpath(cand, ROOT)
                if relc in all_files or os.path.exists(cand):
                    found = relc
                    break
            if not found:
                # Not one of ours, or a private header of a library this file does not reach.
                for other, dirs in internal_dirs.items():
                    for d in dirs:
                        if os.path.exists(os.path.join(d, target)) or \
                                os.path.relpath(os.path.join(d, target), ROOT) in all_files:
                            faults.append("%s: \"%s\" is a private header of %s" % (where, target, other))
                continue
            target_lib, target_folder = owner_of(found, folder_owner)
            if target_lib is None:
                continue
            owner_internal = internal_owner(found, folder_owner)
            if owner_internal and owner_internal not in privy:
                faults.append("%s: includes %s, a private header of %s" % (where, found, owner_internal))
                continue
            if lib and target_lib != lib and target_lib not in may_include[lib]:
                faults.append("%s: %s includes %s, but does not link %s" % (where, lib, found, target_lib))
            if folder and target_folder != folder:
                edges.setdefault(folder, set()).add(target_folder)
    faults += folder_cycles(edges, folder_owner)
    return faults


def folder_cycles(edges, folder_owner):
    """Strongly connected sets of folders spanning more than one library (Tarjan's algorithm)."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]
    sys.setrecursionlimit(10000)

    def strong(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                strong(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len({folder_owner[f] for f in comp}) > 1:
                out.append("include cycle between folders of different libraries: %s" % ", ".join(sorted(comp)))

    for v in sorted(edges):
        if v not in index:
            strong(v)
    return out


def check(extra=None):
    extra = extra or {}
    libs = parse_table(read(os.path.join(ROOT, "docs/architecture.md"), extra))
    if not libs:
        return ["docs/architecture.md: no library table under \"## Libraries\""]
    faults = table_cycles(libs) + check_table_against_build(libs, parse_build(extra))
    for lib in libs.values():
        for dep in lib.links:
            if dep not in libs:
                faults.append("docs/architecture.md: %s links %s, which has no row" % (lib.name, dep))
    if faults:
        return faults
    return check_files(libs, extra)


# Each case: files added to the tree, and a piece of the fault it must raise.
SELF_TEST = [
    ({"src/level_play/Bad.cpp": '#include "platform/content/internal/JsonValueInternal.h"\n'},
     "private header of platform_content"),
    ({"src/level_play/Bad.cpp": '#include "JsonParseInternal.h"\n'}, "private header of platform_json"),
    ({"src/platform/services/Bad.cpp": '#include "platform/host/Host.h"\n'}, "does not link platform_host"),
    ({"src/platform/core/Bad.cpp": '#include "level_play/TheSeesaw.h"\n'}, "does not link game_loop"),
    ({"src/platform/audio/Bad.h": "#include <nlohmann/json.hpp>\n"}, "public header includes"),
    ({"src/spline/Bad.cpp": "#include <SDL2/SDL.h>\n"}, "names no SDL2"),
    ({"tests/spline/Bad.cpp": '#include "platform/audio/internal/SoundLibrary.h"\n'},
     "private header of platform_audio"),
    ({"cmake/modules.cmake": None}, "links"),
    ({"src/platform/content/Bad.cpp": '#include "platform/scene/SceneManager.h"\n',
      "src/platform/scene/Bad.cpp": '#include "platform/content/Bad.h"\n',
      "src/platform/content/Bad.h": "\n"}, "does not link platform_scene"),
]


def self_test():
    ok = True
    base = check()
    if base:
        print("the tree itself has faults:\n" + "\n".join(base))
        return False
    for files, expect in SELF_TEST:
        extra = dict(files)
        if "cmake/modules.cmake" in extra:
            # The build gains a link the table does not have.
            extra["cmake/modules.cmake"] = read(os.path.join(ROOT, "cmake/modules.cmake"), {}) + \
                "\nskytoss_module(game_spline src/spline platform_setup game_loop)\n"
        found = check(extra)
        if not any(expect in f for f in found):
            ok = False
            print("not reported: %s (%s); reported: %s" % (sorted(files), expect, found))
    # A new cycle: the table bent so that tween and animation link each other.
    doc = read(os.path.join(ROOT, "docs/architecture.md"), {})
    bent = doc.replace("| `platform_tween` | `platform/tween` | `platform_content` |",
                       "| `platform_tween` | `platform/tween` | `platform_content`, `platform_animation` |")
    bent = bent.replace("| `platform_animation` | `platform/animation` | `platform_content`,",
                        "| `platform_animation` | `platform/animation` | `platform_content`, `platform_tween`,")
    if bent == doc or not any("cycle" in f for f in check({"docs/architecture.md": bent})):
        ok = False
        print("not reported: a cycle in the table")
    print("self-test %s" % ("passed" if ok else "FAILED"))
    return ok


def main():
    if "--self-test" in sys.argv[1:]:
        return 0 if self_test() else 1
    faults = check()
    for f in faults:
        print(f)
    if faults:
        print("%d include fault(s); the table is docs/architecture.md's \"Libraries\"" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
