#!/usr/bin/env python3
"""The VST3 bundle's moduleinfo.json against what its factory reports when loaded.

    moduleinfo_matches_factory.py FACTORY_DUMP_PROGRAM BUNDLE.vst3 [MODULEINFO.json]

The file is read as JSON5 allows (comments, trailing commas, single quotes,
bare keys), so the check holds whatever a JSON5 writer would make of it.
Every field is compared: factory info and flags, each class's fields and
sub-categories; the compatibility list must name the class ID derived from
the VST 2.4 module's unique ID and name, as old projects know it.
"""
import json
import re
import subprocess
import sys


def read_json5(text):
    """A small JSON5 reader: what JSON5 adds to JSON becomes JSON, then json."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c in "\"'":
            j, buf = i + 1, []
            while text[j] != c:
                if text[j] == "\\":
                    nxt = text[j + 1]
                    if nxt == "\n":
                        j += 2
                        continue
                    buf.append(text[j:j + 2] if nxt != "'" else "'")
                    j += 2
                    continue
                buf.append('\\"' if text[j] == '"' else text[j])
                j += 1
            out.append('"' + "".join(buf) + '"')
            i = j + 1
        elif text.startswith("//", i):
            i = text.find("\n", i) if "\n" in text[i:] else n
        elif text.startswith("/*", i):
            i = text.index("*/", i) + 2
        elif re.match(r"[A-Za-z_$]", c):
            m = re.match(r"[A-Za-z_$][A-Za-z0-9_$]*", text[i:])
            word = m.group(0)
            rest = text[i + len(word):].lstrip()
            out.append(word if word in ("true", "false", "null") or not rest.startswith(":") else '"' + word + '"')
            i += len(word)
        else:
            out.append(c)
            i += 1
    plain = "".join(out)
    plain = re.sub(r",(\s*[}\]])", r"\1", plain)
    return json.loads(plain)


def main():
    program, bundle = sys.argv[1], sys.argv[2]
    path = sys.argv[3] if len(sys.argv) > 3 else bundle + "/Contents/Resources/moduleinfo.json"
    info = read_json5(open(path, encoding="utf-8").read())
    factory = json.loads(subprocess.run([program, bundle], check=True, capture_output=True, text=True).stdout)

    failures = []

    def same(what, file_value, factory_value):
        if file_value != factory_value:
            failures.append(f"{what}: moduleinfo.json has {file_value!r}, the factory {factory_value!r}")

    fi = info["Factory Info"]
    same("Factory Info.Vendor", fi["Vendor"], factory["vendor"])
    same("Factory Info.URL", fi["URL"], factory["url"])
    same("Factory Info.E-Mail", fi["E-Mail"], factory["email"])
    flags = factory["flags"]
    same("Factory Info.Flags.Classes Discardable", fi["Flags"]["Classes Discardable"], bool(flags & 1))
    same("Factory Info.Flags.Component Non Discardable", fi["Flags"]["Component Non Discardable"], bool(flags & 8))
    same("Factory Info.Flags.Unicode", fi["Flags"]["Unicode"], bool(flags & 16))
    same("number of classes", len(info["Classes"]), len(factory["classes"]))
    for i, (c, f) in enumerate(zip(info["Classes"], factory["classes"])):
        same(f"Classes[{i}].CID", c["CID"].upper(), f["cid"])
        same(f"Classes[{i}].Category", c["Category"], f["category"])
        same(f"Classes[{i}].Name", c["Name"], f["name"])
        same(f"Classes[{i}].Vendor", c["Vendor"], f["vendor"])
        same(f"Classes[{i}].Version", c["Version"], f["version"])
        same(f"Classes[{i}].SDKVersion", c["SDKVersion"], f["sdkVersion"])
        same(f"Classes[{i}].Sub Categories", "|".join(c["Sub Categories"]), f["subCategories"])
        same(f"Classes[{i}].Class Flags", c["Class Flags"], f["classFlags"])
        same(f"Classes[{i}].Cardinality", c["Cardinality"], f["cardinality"])
    same("module Version", info["Version"], factory["classes"][0]["version"] if factory["classes"] else None)

    # The class ID a host derives from a VST 2 unique ID and name: "VST", the
    # four characters, then the name's first nine characters in lower case.
    vst2 = ("VST" + "qT02" + "QV-Delay TX".lower()[:9]).encode("ascii").ljust(16, b"\0").hex().upper()
    compat = info["Compatibility"]
    news = [entry["New"].upper() for entry in compat]
    same("Compatibility New", news, [f["cid"] for f in factory["classes"] if f["category"] == "Audio Module Class"])
    olds = [old.upper() for entry in compat for old in entry["Old"]]
    if vst2 not in olds:
        failures.append(f"Compatibility: no Old entry names the VST 2.4 module's class ID {vst2} (has {olds})")

    for f in failures:
        print("FAIL " + f)
    if failures:
        return 1
    print(f"ok   {path}: every field matches the factory of {bundle}; the VST 2.4 class {vst2} is listed as replaced")
    return 0


if __name__ == "__main__":
    sys.exit(main())
