#pragma once
// Connects the CLI exactly as the module does: the host's settings text read
// from a file, the module's shared object Global_Library, the connection
// setup (role, national-language parameters, company).
#include "data/GlobalLibrary.h"

#include <string>

namespace cli {

// Reads `settingsFile` (the host's settings text, ANSI code page). The
// module's own settings come from PRECIFICACAO_MODULE_SETTINGS, else from
// "modulo.conf" beside the settings file. Creates data::Global_Library (once
// per process) and opens its DBXConnection; errors carry the server's message.
data::TGlobal_Library& connect(const std::string& settingsFile);

}  // namespace cli
