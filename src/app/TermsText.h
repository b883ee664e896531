// The "No Warranty" terms shown on first use: four short pieces, joined with two line breaks
// after each of the first three.
#pragma once
#include <string>

inline const char* const kTermsCaption = "No Warranty";

inline const char* const kTermsPieces[4] = {
    "Brackwold and the maps and hill data that come with it are provided as they are, with no "
    "warranty of any kind.",
    "Maps and hill data may contain errors and are not fit for navigation or for decisions about "
    "your safety on the hills. Carry a proper map and compass.",
    "Maps are drawn from OS OpenData (Crown copyright and database right, Open Government Licence "
    "v3) and OpenStreetMap (\u00A9 OpenStreetMap contributors, Open Database Licence); hill data "
    "comes from The Database of British and Irish Hills (CC BY 4.0).",
    "Do you accept these terms? Yes to go on, No to quit.",
};

inline std::string TermsText()
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += kTermsPieces[i];
        if (i < 3)
            text += "\r\n\r\n";
    }
    return text;
}
