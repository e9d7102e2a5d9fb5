#!/bin/bash
# Compares two folders from bench/grab or bench/grab-x.sh, pictures pixel by pixel and other files
# byte for byte: lists each that differs or is in one folder only, and ends with status 1 if any
# does.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: compare-grabs.sh BEFORE_DIR AFTER_DIR" >&2
  exit 2
fi
exec /usr/bin/python3 - "$1" "$2" <<'PY'
import os, sys
from PIL import Image, ImageChops
before, after = sys.argv[1], sys.argv[2]
names = sorted(set(os.listdir(before)) | set(os.listdir(after)))
differ = 0
for name in names:
    a, b = os.path.join(before, name), os.path.join(after, name)
    if not (os.path.exists(a) and os.path.exists(b)):
        print(f"only in one: {name}")
        differ += 1
        continue
    if not name.endswith(".png"):
        with open(a, "rb") as fa, open(b, "rb") as fb:
            if fa.read() != fb.read():
                print(f"differs: {name}")
                differ += 1
        continue
    ia, ib = Image.open(a).convert("RGBA"), Image.open(b).convert("RGBA")
    if ia.size != ib.size:
        print(f"size {ia.size} -> {ib.size}: {name}")
        differ += 1
        continue
    box = ImageChops.difference(ia, ib).getbbox()
    if box:
        print(f"differs in {box}: {name}")
        differ += 1
print(f"{len(names) - differ} of {len(names)} files the same")
sys.exit(1 if differ else 0)
PY
