#!/usr/bin/env python3
"""Writes data/hills.csv, the extract of the built-in hill table, from the published zip of
The Database of British and Irish Hills (DoBIH_v18_4.csv inside it).

Usage: tools/import_dobih.py DOBIH_ZIP [OUT_CSV]

Keeps the hills on the British National Grid (two-letter six-figure references, no Channel
Islands), one row per hill, ordered by square letters then hill number. Re-running it on the same
zip gives a byte-identical file.
"""
import re
import sys

from import_common import ImportError_, run

# The classification columns, by flag position 0 to 52.
CLASS_COLUMNS = [
    "Ma", "Ma=", "Hu", "Hu=", "Tu", "Sim", "5", "M", "MT", "C", "G", "D", "DT", "Hew", "N", "Dew",
    "DDew", "HF", "4", "3", "2", "1", "0", "W", "WO", "B", "Sy", "Fel", "CoU", "CoU=", "CoL", "CoL=",
    "sMa", "sHu", "sSim", "s5", "s4", "CT", "GT", "E", "HHB", "SIB", "Mur", "BL", "Bg", "Y", "Cm",
    "T100", "xMT", "xC", "xG", "xN", "xDT",
]
assert len(CLASS_COLUMNS) == 53

HEADER = ["number", "name", "metres", "feet", "drop", "landranger", "gridref6", "gridref10",
          "xcoord", "ycoord", "colgridref", "colheight", "classes"]

GRID_REF6 = re.compile(r"[A-Z]{2}[0-9]{6}")
GRID_REF10 = re.compile(r"[A-Z]{2}[0-9]{10}")
BRACKETS = re.compile(r"\[[^\]]*\]|\([^)]*\)")
SHEETS = re.compile(r"[1-9][0-9]{0,2}( [1-9][0-9]{0,2}){0,2}")



def whole(text, what, number):
    """A decimal text truncated towards zero to a whole number."""
    if not re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", text):
        raise ImportError_(f"hill {number}: {what} {text!r} is not a number")
    return int(text.split(".")[0])


def clean_name(raw, number):
    name = BRACKETS.sub("", raw).strip(" ")
    if not (3 <= len(name) <= 45) or not name.isascii() or "(" in name or ")" in name \
            or "[" in name or "]" in name:
        raise ImportError_(f"hill {number}: name {raw!r} gives {name!r}")
    return name


def make_records(rows):
    missing = [c for c in CLASS_COLUMNS + ["Number", "Name", "Metres", "Feet", "Drop", "Map 1:50k",
                                           "Grid ref", "GridrefXY", "Country", "Xcoord", "Ycoord",
                                           "Col grid ref", "Col height"]
               if rows and c not in rows[0]]
    if missing:
        raise ImportError_(f"columns missing: {missing}")
    records = []
    for row in rows:
        ref6 = row["Grid ref"]
        if not GRID_REF6.fullmatch(ref6) or row["Country"] == "C":
            continue
        number = int(row["Number"])
        ref10 = row["GridrefXY"]
        if not GRID_REF10.fullmatch(ref10) or ref10[:2] != ref6[:2]:
            raise ImportError_(f"hill {number}: GridrefXY {ref10!r} does not match {ref6!r}")
        sheets = row["Map 1:50k"]
        if not SHEETS.fullmatch(sheets):
            raise ImportError_(f"hill {number}: Landranger sheets {sheets!r}")
        flags = []
        for column in CLASS_COLUMNS:
            value = row[column]
            if value not in ("0", "1"):
                raise ImportError_(f"hill {number}: flag {column} is {value!r}")
            flags.append(value)
        metres = whole(row["Metres"], "Metres", number)
        drop = whole(row["Drop"], "Drop", number)
        records.append([
            number, clean_name(row["Name"], number), metres, whole(row["Feet"], "Feet", number),
            drop, sheets, ref6, ref10, row["Xcoord"], row["Ycoord"], row["Col grid ref"],
            row["Col height"], "".join(flags),
        ])
    records.sort(key=lambda r: (r[6][:2].encode("ascii"), r[0]))
    numbers = [r[0] for r in records]
    if len(set(numbers)) != len(numbers):
        raise ImportError_("hill numbers are not unique")
    return records


def main(argv):
    return run(argv, __doc__, "import_dobih", "hills.csv", HEADER, make_records, "hills")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
