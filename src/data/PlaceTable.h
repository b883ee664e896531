// The built-in gazetteer (generated at build time from data/places.csv).
#pragma once

struct PlaceRecord {
    const char* name;     // e.g. "Abbey Village"; UTF-8
    const char* county;   // in capitals, e.g. "LANCASHIRE COUNTY"
    const char* gridRef;  // six-figure reference, e.g. "SD643224"
};

// Sorted by name, comma, county (capitals as small letters, accents as their plain letter),
// ended by a record whose name is empty.
extern const PlaceRecord g_Places[];
