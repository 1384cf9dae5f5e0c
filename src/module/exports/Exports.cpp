// The library's four C exports. Each one is a firewall: no C++ exception
// crosses into the host. An error inside an export is shown in the module's
// error box and recorded in the notification log with the prefix
// "Precificacao_" (LogPDV beside the host program), where the host can read it.
#include "module/Module.h"

#include <exception>

#define PREC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <typename F>
void guarded(const char* name, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        module::reportExportError(name, e.what());
    } catch (...) {
        module::reportExportError(name, "erro desconhecido");
    }
}

// Module start-up, when the library is loaded.
__attribute__((constructor)) void moduleLoaded() {
    guarded("startup", [] { module::startUp(); });
}

}  // namespace

PREC_EXPORT void DBSyncXE(void* /*application*/, void* /*screen*/, const char* settings) {
    guarded("DBSyncXE", [&] { module::dbSyncXE(settings); });
}

PREC_EXPORT void SetEmpresa(double codigoEmpresa) {
    guarded("SetEmpresa", [&] { module::setEmpresa(codigoEmpresa); });
}

PREC_EXPORT void Ex_F_PrecificacaoProdutos(void* /*application*/, int modal) {
    guarded("Ex_F_PrecificacaoProdutos", [&] { module::exFPrecificacaoProdutos(modal != 0); });
}

PREC_EXPORT void LibExit() {
    guarded("LibExit", [] { module::libExit(); });
}
