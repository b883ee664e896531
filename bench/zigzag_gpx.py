#!/usr/bin/env python3
"""Writes a hostile GPX track for measuring the companion: one segment whose points jump back and
forth between Devon and County Durham (pieces some 470 km long, across Wales, the Pennines and the
Lake District) while creeping north.

    bench/zigzag_gpx.py /tmp/zigzag.gpx 99      # about 99 MiB, some 2.7 million points
    /usr/bin/time -v build/brackwold-cli gpx-hills /tmp/zigzag.gpx > /dev/null
"""
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    target = int(sys.argv[2]) * 1024 * 1024
    points = max(2, target // 38)
    with open(sys.argv[1], "w", encoding="ascii") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="zigzag" '
                  'xmlns="http://www.topografix.com/GPX/1/1">\n<trk><trkseg>\n')
        size = 0
        i = 0
        while size < target - 200:
            creep = 2.0 * (i % points) / points
            line = '<trkpt lat="%.5f" lon="%.5f"/>\n' % ((50.6 if i % 2 == 0 else 54.6) + creep,
                                                         -3.9 if i % 2 == 0 else -1.6)
            out.write(line)
            size += len(line)
            i += 1
        out.write("</trkseg></trk>\n</gpx>\n")
    print("%d points" % i)
    return 0


if __name__ == "__main__":
    sys.exit(main())
