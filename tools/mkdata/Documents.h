// The About document and the user guide: HTML sources of docs/ set as PDF files; the program's
// home page: an HTML source of docs/ written as a page.
#pragma once
#include <map>
#include <string>

// Reads the HTML file, replaces each "@NAME@" of vars by its value, and writes an A4 PDF.
bool RenderDocument(const std::string& htmlPath, const std::string& pdfPath,
                    const std::map<std::string, std::string>& vars, std::string& error);

// Reads the HTML file, replaces each "@NAME@" of vars by its value, and writes the page to outPath
// in one step (a failed write leaves no half page).
bool WritePage(const std::string& htmlPath, const std::string& outPath, const std::map<std::string, std::string>& vars,
               std::string& error);
