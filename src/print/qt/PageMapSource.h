// Where the printed page gets its map: the live renderer over the data folder's detail data.
#pragma once
#include <memory>
#include <string>

#include "print/qt/PdfPage.h"

// The drawing of any view from the data folder; empty with a message when the folder can't be
// read. The drawing keeps what it opened for as long as it lives.
MapDrawing OpenPageMap(const std::string& dataFolder, std::string& error);
