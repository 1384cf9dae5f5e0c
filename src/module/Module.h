#pragma once
// The module's life cycle behind its four C exports: start-up when the
// library is loaded, the host's connection settings, the current company,
// opening the pricing screen, and the release of the shared objects.
// These functions throw; the exports are the firewall that catches.
#include <string>

namespace module {

// Once, when the library is loaded: the shared data object Global_Library.
void startUp();

// DBSyncXE: makes sure the application object exists (creating a
// QApplication when the host has none) and the lookup dialogs with it, reads
// the ANSI settings text and opens the main connection with its setup.
void dbSyncXE(const char* ansiSettings);

// SetEmpresa: the connection's current company.
void setEmpresa(double codigoEmpresa);

// Ex_F_PrecificacaoProdutos: a new pricing screen, modal or not, after the
// clock check.
void exFPrecificacaoProdutos(bool modal);

// LibExit: destroys the lookup dialogs and Global_Library, in that order.
void libExit();

// Where a failed export is recorded for the host: the notification log
// prefix "Precificacao_" (one line per error), besides the error box.
inline constexpr const char* kErrorLogPrefix = "Precificacao_";
void reportExportError(const char* exportName, const std::string& message);

}  // namespace module
