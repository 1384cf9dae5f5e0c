#include "module/Module.h"

#include "common/PesquisaGlobal.h"
#include "common/QtMessages.h"
#include "data/DbHelpers.h"
#include "data/GlobalLibrary.h"
#include "data/HostSettings.h"
#include "data/NotificationLog.h"
#include "module/ClockCheck.h"
#include "module/ModalLoop.h"
#include "pricing/ui/PricingScreenFactory.h"
#include "platform/text/DateTime.h"

#include <QApplication>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace module {

namespace {
// The application object the module created when the host had none.
std::unique_ptr<QApplication> ownApplication;

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // Without a display Qt would abort the host's process: refuse instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        throw std::runtime_error("Não há tela disponível (DISPLAY) para as janelas do módulo.");
    static int argc = 1;
    static char name[] = "precificacao";
    static char* argv[] = {name, nullptr};
    ownApplication = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("Precificação Produtos"));
    QApplication::setQuitOnLastWindowClosed(false);
}
}  // namespace

void startUp() {
    if (!data::Global_Library)
        data::Global_Library = new data::TGlobal_Library;
}

void dbSyncXE(const char* ansiSettings) {
    ensureApplication();
    startUp();
    // The lookup dialogs are widgets: they can exist only once the
    // application object does.
    if (!common::F_PesquisaGlobal7)
        common::CreateLookupDialogs(data::Global_Library->DBXConnection, common::QtMessages::instance());
    data::Global_Library->Connect(data::parseHostSettings(ansiSettings ? ansiSettings : ""));
}

void setEmpresa(double codigoEmpresa) { data::Global_Library->SetEmpresa(codigoEmpresa); }

void exFPrecificacaoProdutos(bool modal) {
    ensureApplication();
    QWidget* screen = pricing::createPricingScreen(data::Global_Library->DBXConnection);
    // A failure to read the server date leaves the screen neither shown nor
    // destroyed; it stays with the application object, hidden.
    const double server = data::DataServidor(data::Global_Library->DBXConnection);
    const double local = text::nowLocal();
    if (!modal) {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->showMaximized();
        return;
    }
    std::unique_ptr<QWidget> owned(screen);
    if (!clocksAgree(server, local)) {
        common::QtMessages::instance().warning(kClockWarning);
        return;
    }
    runModal(*screen);
}

void libExit() {
    common::DestroyLookupDialogs();
    delete data::Global_Library;
    data::Global_Library = nullptr;
}

void reportExportError(const char* exportName, const std::string& message) {
    try {
        data::NotificationLog(data::NotificationLog::defaultFolder())
            .save(std::string(exportName) + ": " + message, kErrorLogPrefix);
    } catch (const std::exception&) {
        // The error box below still tells the user; a log that cannot be
        // written must not hide the original error.
    }
    if (QApplication::instance() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        common::showError(message);
}

}  // namespace module
