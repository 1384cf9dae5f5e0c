#pragma once
// The module's life cycle behind its four C exports: start-up when the
// library is loaded, the host's connection settings, the current company,
// opening the pricing screen, and the release of the shared objects.
// These functions throw; the exports are the firewall that catches.
//
// Order of calls: start-up, DBSyncXE, then SetEmpresa and
// Ex_F_PrecificacaoProdutos any number of times, then LibExit. A call out of
// that order is refused with an error that names it. DBSyncXE after LibExit
// starts the module again (a host may load the library again and get the
// same instance back).
#include <string>

namespace module {

// Once, when the library is loaded (and again by DBSyncXE after LibExit):
// the shared data object Global_Library.
void startUp();

// DBSyncXE: reads the ANSI settings text and opens the main connection with
// its setup. Needs no display. Screens still open on an earlier connection
// are closed first.
void dbSyncXE(const char* ansiSettings);

// SetEmpresa: the connection's current company. Refused when not connected.
void setEmpresa(double codigoEmpresa);

// Ex_F_PrecificacaoProdutos: a new pricing screen, modal or not, after the
// clock check. Makes sure the application object exists (creating a
// QApplication when the host has none) and the lookup dialogs with it;
// refused when not connected or when there is no display.
void exFPrecificacaoProdutos(bool modal);

// LibExit: closes the screens still open, destroys the lookup dialogs and
// Global_Library (closing the connection), and the application object when
// the module created it, so nothing of the module is left for the process's
// exit handlers. Refused after LibExit.
void libExit();

// Where a failed export is recorded for the host: the notification log
// prefix "Precificacao_" (one line per error), besides the error box. The box
// is shown only when someone can answer it; otherwise the error also goes to
// standard error and the export returns at once.
inline constexpr const char* kErrorLogPrefix = "Precificacao_";
void reportExportError(const char* exportName, const std::string& message);

}  // namespace module
