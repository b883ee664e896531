// The About document and the user guide: HTML sources of docs/ set as PDF files.
#pragma once
#include <map>
#include <string>

// Reads the HTML file, replaces each "@NAME@" of vars by its value, and writes an A4 PDF.
bool RenderDocument(const std::string& htmlPath, const std::string& pdfPath,
                    const std::map<std::string, std::string>& vars, std::string& error);
