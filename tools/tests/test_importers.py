"""Tests of the two importers: their rules on small fixture zips, byte-identical re-runs, and (when
the published zips are at hand) that the committed extracts are what the importers write."""
import csv
import io
import os
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

TOOLS = Path(__file__).resolve().parent.parent
REPO = TOOLS.parent
sys.path.insert(0, str(TOOLS))

import import_dobih  # noqa: E402
import import_places  # noqa: E402

DOBIH_COLUMNS = ["Number", "Name", "Map 1:50k", "Metres", "Feet", "Grid ref", "Drop", "Col grid ref",
                 "Col height", "Country", "Xcoord", "Ycoord", "GridrefXY"] + import_dobih.CLASS_COLUMNS
PLACE_COLUMNS = ["ID", "NAME1", "NAME2", "LOCAL_TYPE", "X", "Y", "DISTRICT_BOROUGH", "COUNTY_UNITARY",
                 "COUNTY_UNITARY_TYPE"]


def source_data_folder():
    for folder in (os.environ.get("BRACKWOLD_SOURCE_DATA"), REPO.parent / "shared" / "data",
                   REPO.parent.parent / "shared" / "data"):
        if folder and (Path(folder) / "dobih-v18.4-hillcsv.zip").exists():
            return Path(folder)
    return None


def make_zip(folder, member, columns, rows):
    text = io.StringIO()
    writer = csv.DictWriter(text, fieldnames=columns, quoting=csv.QUOTE_ALL, lineterminator="\r\n")
    writer.writeheader()
    for row in rows:
        writer.writerow({c: row.get(c, "0" if c in import_dobih.CLASS_COLUMNS else "") for c in columns})
    path = Path(folder) / "source.zip"
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(member, "\ufeff" + text.getvalue())
    return path


def hill(number, name, ref, country="S", metres="100.9", drop="50.2", **flags):
    row = {"Number": str(number), "Name": name, "Map 1:50k": "41", "Metres": metres, "Feet": "331",
           "Grid ref": ref, "Drop": drop, "Col grid ref": "NN 1 2", "Col height": "50.7",
           "Country": country, "Xcoord": "216666", "Ycoord": "771288",
           "GridrefXY": ref[:2] + "1666671288" if len(ref) == 8 else "X"}
    row.update({k.replace("_", "="): v for k, v in flags.items()})
    return row


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


class DobihImport(unittest.TestCase):
    def run_import(self, rows):
        with tempfile.TemporaryDirectory() as folder:
            source = make_zip(folder, "DoBIH_v18_4.csv", DOBIH_COLUMNS, rows)
            out = Path(folder) / "hills.csv"
            self.assertEqual(import_dobih.main(["import_dobih", str(source), str(out)]), 0)
            first = out.read_bytes()
            self.assertEqual(import_dobih.main(["import_dobih", str(source), str(out)]), 0)
            self.assertEqual(out.read_bytes(), first)
            return first.decode("utf-8")

    def test_rows_kept_names_cleaned_and_order(self):
        text = self.run_import([
            hill(278, "Ben Nevis [Beinn Nibheis]", "NN166712", Ma="1", CoU="1", xDT="1"),
            hill(5, "Slieve Donard", "J357276", country="I"),
            hill(6, "Jersey Top", "WV123456", country="C"),
            hill(3, " Foinaven  - Ganu Mor (old GR) ", "NC315507"),
            hill(2, "Saxa Vord", "HP631166", metres="284.99", drop="49.99"),
            hill(4, "Carn, Mor", "NC100100"),
        ])
        lines = text.split("\n")
        self.assertEqual(lines[0], ",".join(import_dobih.HEADER))
        self.assertEqual(lines[1], "2,Saxa Vord,284,331,49,41,HP631166,HP1666671288,216666,771288,"
                                   "NN 1 2,50.7," + "0" * 53)
        self.assertEqual(lines[2].split(",")[:2], ["3", "Foinaven  - Ganu Mor"])
        self.assertEqual(lines[3].split(",")[:3], ["4", '"Carn', ' Mor"'])
        flags = "1" + "0" * 27 + "1" + "0" * 23 + "1"
        self.assertEqual(lines[4], "278,Ben Nevis,100,331,50,41,NN166712,NN1666671288,216666,771288,"
                                   "NN 1 2,50.7," + flags)
        self.assertEqual(lines[5:], [""])
        self.assertNotIn("\r", text)

    def test_malformed_rows_stop_the_import(self):
        for bad in (hill(1, "Hill", "NN166712", Ma="2"), hill(1, "(only a note)", "NN166712"),
                    hill(1, "Hill", "NN166712", metres="high")):
            with tempfile.TemporaryDirectory() as folder:
                source = make_zip(folder, "DoBIH_v18_4.csv", DOBIH_COLUMNS, [bad])
                out = Path(folder) / "hills.csv"
                self.assertEqual(import_dobih.main(["import_dobih", str(source), str(out)]), 1)
                self.assertFalse(out.exists())


def place(name1, x, y, county="Highland", kind="http://x/admingeo/UnitaryAuthority", district="",
          name2="", local_type="Village"):
    return {"ID": name1, "NAME1": name1, "NAME2": name2, "LOCAL_TYPE": local_type, "X": x, "Y": y,
            "COUNTY_UNITARY": county, "COUNTY_UNITARY_TYPE": kind, "DISTRICT_BOROUGH": district}


class PlacesImport(unittest.TestCase):
    def test_rules_and_order(self):
        rows = [
            place("Abbeystead", "356355.96", "454382.33", "Lancashire", "http://x/admingeo/County"),
            place("Abbey", "314090.26", "110653.7", "Devon", "http://x/admingeo/County"),
            place("Abbey Village", "364053.69", "422763.88", "Lancashire", "http://x/admingeo/County"),
            place("Àird Dhail", "147962", "961930"),
            place("Aintree", "337000", "398000", "", "", "Sefton"),
            place("Airdrie", "276133", "665426", "North Lanarkshire"),
            place("Canton", "316000", "176000", "Caerdydd - Cardiff"),
            place("Camden Town", "529000", "184000", "", "http://x/admingeo/GreaterLondonAuthority",
                  "Camden"),
            place("Roath", "319000", "177000", "Caerdydd - Cardiff", local_type="Suburban Area"),
            place("Baile", "100000", "800099.99", name2="Bally"),
            place("Newton", "274389.54", "848867.1"),
            place("NEWTON", "200000", "800000", "Argyll and Bute"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            source = make_zip(folder, "gb_populated_places_all_BNG.csv", PLACE_COLUMNS, rows)
            out = Path(folder) / "places.csv"
            self.assertEqual(import_places.main(["import_places", str(source), str(out)]), 0)
            first = out.read_bytes()
            self.assertEqual(import_places.main(["import_places", str(source), str(out)]), 0)
            self.assertEqual(out.read_bytes(), first)
            records = read_csv(out)
        self.assertEqual(records[0], import_places.HEADER)
        self.assertEqual([r[:3] for r in records[1:]], [
            ["Abbey Village", "LANCASHIRE COUNTY", "SD640227"],
            ["Abbey", "DEVON COUNTY", "ST140106"],
            ["Abbeystead", "LANCASHIRE COUNTY", "SD563543"],
            ["Aintree", "SEFTON", "SJ370980"],
            ["Àird Dhail", "HIGHLAND", "NB479619"],
            ["Airdrie", "NORTH LANARKSHIRE", "NS761654"],
            ["Baile/Bally", "HIGHLAND", "NG000000"],
            ["Camden Town", "CAMDEN", "TQ290840"],
            ["Canton", "CARDIFF/CAERDYDD", "ST160760"],
            ["NEWTON", "ARGYLL AND BUTE", "NH000000"],
            ["Newton", "HIGHLAND", "NH743488"],
        ])
        self.assertEqual(records[1][3:], ["364053.69", "422763.88", "Village"])

    def test_a_point_outside_the_named_squares_stops_the_import(self):
        with tempfile.TemporaryDirectory() as folder:
            source = make_zip(folder, "gb_populated_places_all_BNG.csv", PLACE_COLUMNS,
                              [place("Nowhere", "650000", "1250000")])
            out = Path(folder) / "places.csv"
            self.assertEqual(import_places.main(["import_places", str(source), str(out)]), 1)
            self.assertFalse(out.exists())


@unittest.skipIf(source_data_folder() is None, "the published zips are not at hand")
class CommittedExtracts(unittest.TestCase):
    def test_extracts_are_what_the_importers_write(self):
        folder = source_data_folder()
        with tempfile.TemporaryDirectory() as temp:
            for module, zip_name, extract in (
                    (import_dobih, "dobih-v18.4-hillcsv.zip", "hills.csv"),
                    (import_places, "os-open-names-populated-places.zip", "places.csv")):
                out = Path(temp) / extract
                self.assertEqual(module.main(["import", str(folder / zip_name), str(out)]), 0)
                self.assertEqual(out.read_bytes(), (REPO / "data" / extract).read_bytes(), extract)


if __name__ == "__main__":
    unittest.main()
