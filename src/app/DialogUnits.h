// Dialog units of the main window and the About box: the rule lives with the platform's Qt pieces,
// where the look-up dialog uses it too.
#pragma once
#include "platform/qt/DialogUnits.h"
