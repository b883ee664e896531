"""What the two importers share: reading the one CSV file of a published zip, writing an extract
only when its bytes change, and the command line around them."""
import csv
import io
import sys
import zipfile
from pathlib import Path


class ImportError_(Exception):
    pass


def read_rows(zip_path):
    """The rows of the single CSV file inside the zip, as dictionaries (byte-order mark dropped)."""
    with zipfile.ZipFile(zip_path) as archive:
        members = [n for n in archive.namelist() if n.lower().endswith(".csv")]
        if len(members) != 1:
            raise ImportError_(f"{zip_path}: expected one CSV file, found {members}")
        with archive.open(members[0]) as raw:
            text = io.TextIOWrapper(raw, encoding="utf-8-sig", newline="")
            return list(csv.DictReader(text))


def write_csv(header, records, out_path):
    """Writes the extract; returns False when the file already holds exactly these bytes."""
    buffer = io.StringIO(newline="")
    writer = csv.writer(buffer, lineterminator="\n", quoting=csv.QUOTE_MINIMAL)
    writer.writerow(header)
    writer.writerows(records)
    data = buffer.getvalue().encode("utf-8")
    out_path = Path(out_path)
    if out_path.exists() and out_path.read_bytes() == data:
        return False
    out_path.write_bytes(data)
    return True


def run(argv, usage, tool, default_name, header, make_records, noun):
    """The importers' command line: ZIP [OUT_CSV], OUT_CSV defaulting to data/<default_name>."""
    if len(argv) not in (2, 3):
        print(usage, file=sys.stderr)
        return 2
    out = argv[2] if len(argv) == 3 else Path(__file__).resolve().parent.parent / "data" / default_name
    try:
        records = make_records(read_rows(argv[1]))
    except (ImportError_, OSError, zipfile.BadZipFile, KeyError, ValueError) as error:
        print(f"{tool}: {error}", file=sys.stderr)
        return 1
    changed = write_csv(header, records, out)
    print(f"{out}: {len(records)} {noun}{'' if changed else ' (unchanged)'}")
    return 0
