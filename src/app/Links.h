// The attribution and link texts below the map, and the addresses the links open.
#pragma once

inline const char* const kMapsText = "Maps \u00a9 OS OpenData";                                       // 1033
inline const char* const kHillDataText = "Hill data \u00a9 'The Database of British and Irish Hills v18.4'"; // 1034
// Link 1035 opens the hill database's host; its text leaves out the "www." so that it fits beside
// text 1034 in the room the layout gives it.
inline const char* const kHillDatabaseHost = "www.hills-database.co.uk";
inline const char* const kHillDatabaseText = "hills-database.co.uk";                                    // 1035
inline const char* const kLicenceText = "View License";                                                 // 1036
inline const char* const kLicenceAddress = "https://www.nationalarchives.gov.uk/doc/open-government-licence/version/3/";
inline const char* const kCreditText = "Brackwold: free software for hill walkers";                     // 1037

// The program's own home page (link 1038): a page in the data folder's Documentation folder, written
// there by the map-data builder beside the two documents, so that it exists wherever the program
// runs from.
inline const char* const kProjectHomePageText = "Brackwold";
inline const char* const kHomePageDocument = "index.html";
inline const char* const kAboutDocument = "About.pdf";
inline const char* const kUserGuideDocument = "Help Text.pdf";
