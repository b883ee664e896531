#!/usr/bin/env python3
"""Writes data/places.csv, the extract of the built-in gazetteer, from the published zip of the
populated places of OS Open Names (gb_populated_places_all_BNG.csv inside it).

Usage: tools/import_places.py PLACES_ZIP [OUT_CSV]

Keeps every place but suburban areas, with its name, county, six-figure reference, coordinates and
local type, ordered by name, comma and county with capitals taken as small letters and accented
letters as their plain letter. Re-running it on the same zip gives a byte-identical file.
"""
import re
import sys
import unicodedata
from decimal import Decimal, InvalidOperation

from import_common import ImportError_, run

# The 100 km squares of the National Grid, row 0 northernmost, column 0 westernmost.
SQUARES = [
    ["  ", "  ", "  ", "  ", "HP", "  ", "  "],
    ["  ", "  ", "  ", "HT", "HU", "  ", "  "],
    ["  ", "HW", "HX", "HY", "HZ", "  ", "  "],
    ["NA", "NB", "NC", "ND", "  ", "  ", "  "],
    ["NF", "NG", "NH", "NJ", "NK", "  ", "  "],
    ["NL", "NM", "NN", "NO", "  ", "  ", "  "],
    ["  ", "NR", "NS", "NT", "NU", "  ", "  "],
    ["  ", "NW", "NX", "NY", "NZ", "OV", "  "],
    ["  ", "  ", "SC", "SD", "SE", "TA", "  "],
    ["  ", "  ", "SH", "SJ", "SK", "TF", "TG"],
    ["  ", "SM", "SN", "SO", "SP", "TL", "TM"],
    ["  ", "SR", "SS", "ST", "SU", "TQ", "TR"],
    ["SV", "SW", "SX", "SY", "SZ", "TV", "  "],
]

HEADER = ["name", "county", "gridref", "x", "y", "local_type"]
COORDINATE = re.compile(r"[0-9]+(\.[0-9]+)?")



def grid_ref(x_text, y_text, what):
    """The six-figure reference of a point given in National Grid metres (truncated to 100 m)."""
    if not COORDINATE.fullmatch(x_text) or not COORDINATE.fullmatch(y_text):
        raise ImportError_(f"{what}: coordinates {x_text!r}, {y_text!r}")
    try:
        x = int(Decimal(x_text))
        y = int(Decimal(y_text))
    except InvalidOperation as error:
        raise ImportError_(f"{what}: coordinates {x_text!r}, {y_text!r}") from error
    column, row = x // 100000, 12 - y // 100000
    if not (0 <= column < 7 and 0 <= row < 13) or SQUARES[row][column] == "  ":
        raise ImportError_(f"{what}: ({x_text}, {y_text}) lies in no named square")
    return "%s%03d%03d" % (SQUARES[row][column], (x % 100000) // 100, (y % 100000) // 100)


def county_of(row):
    kind = row["COUNTY_UNITARY_TYPE"]
    county = row["COUNTY_UNITARY"]
    if kind.endswith("/County"):
        value = county + " COUNTY"
    elif kind.endswith("/UnitaryAuthority"):
        welsh, dash, english = county.partition(" - ")
        value = english + "/" + welsh if dash else county
    else:
        value = row["DISTRICT_BOROUGH"]
    if not value:
        raise ImportError_(f"{row['NAME1']}: no county")
    return value.upper()


def sort_text(text):
    """Accented letters as their plain letter, capitals A to Z as small letters."""
    plain = "".join(c for c in unicodedata.normalize("NFD", text) if not unicodedata.combining(c))
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in plain)


def place_key(record):
    name, county = record[0], record[1]
    # The byte forms of the fields break ties between places of the same name and county.
    return (sort_text(name + "," + county), (name + "," + county).encode("utf-8"),
            record[2].encode("ascii"))


def make_records(rows):
    records = []
    for row in rows:
        if row["LOCAL_TYPE"] == "Suburban Area":
            continue
        name = row["NAME1"] + ("/" + row["NAME2"] if row["NAME2"] else "")
        if not name or "\n" in name or "\r" in name:
            raise ImportError_(f"place {row['ID']}: name {name!r}")
        records.append([name, county_of(row), grid_ref(row["X"], row["Y"], name),
                        row["X"], row["Y"], row["LOCAL_TYPE"]])
    records.sort(key=place_key)
    return records


def main(argv):
    return run(argv, __doc__, "import_places", "places.csv", HEADER, make_records, "places")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
