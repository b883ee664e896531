"""The Mapnik side of the live map's comparison: loads a map style (XML, written by the driver)
whose layers read GeoJSON files, then answers lines on standard input:
  render      draws the view once and answers the milliseconds mapnik.render took
  save PATH   writes the last picture as PNG and answers "saved"
  quit        ends
Usage: mapnik_peer.py STYLE.xml WIDTH HEIGHT WEST SOUTH EAST NORTH
"""
import sys
import time

import mapnik


def main():
    style, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    west, south, east, north = (float(v) for v in sys.argv[4:8])
    m = mapnik.Map(width, height)
    mapnik.load_map(m, style)
    m.zoom_to_box(mapnik.Box2d(west, south, east, north))
    image = mapnik.Image(width, height)
    mapnik.render(m, image)  # the datasources' first reads, outside the time
    for line in sys.stdin:
        word = line.strip()
        if word == "render":
            image = mapnik.Image(width, height)
            start = time.perf_counter()
            mapnik.render(m, image)
            print("%.3f" % ((time.perf_counter() - start) * 1000.0), flush=True)
        elif word.startswith("save "):
            image.save(word[5:], "png")
            print("saved", flush=True)
        elif word == "quit":
            break
        else:
            print("unknown", flush=True)


if __name__ == "__main__":
    main()
