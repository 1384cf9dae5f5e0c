#include "module/Module.h"

#include "common/PesquisaGlobal.h"
#include "common/QtMessages.h"
#include "common/ToolkitLocale.h"
#include "data/DbHelpers.h"
#include "data/GlobalLibrary.h"
#include "data/HostSettings.h"
#include "data/NotificationLog.h"
#include "module/ClockCheck.h"
#include "module/Display.h"
#include "module/ModalLoop.h"
#include "pricing/ui/PricingScreenFactory.h"
#include "platform/text/DateTime.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace module {

namespace {

// The application object the module created when the host had none. Deleted
// by LibExit and never by an exit handler: by the time those run, Qt's own
// statics that its destructor needs may already be gone.
QApplication* ownApplication = nullptr;

// Every pricing screen the module made and that still exists.
std::vector<QPointer<QWidget>> screens;
// Modal screens whose loop is running.
int modalScreens = 0;

void ensureApplication() {
    if (QCoreApplication::instance()) {
        common::PreparaToolkit();
        return;
    }
    // Without a display Qt would end the host's process: refuse instead.
    if (!displayAvailable(DisplayEnvironment::current()))
        throw std::runtime_error(kNoDisplayMessage);
    static int argc = 1;
    static char name[] = "precificacao";
    static char* argv[] = {name, nullptr};
    ownApplication = new QApplication(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("Precificação Produtos"));
    QApplication::setQuitOnLastWindowClosed(false);
    common::PreparaToolkit();
}

void requireConnected(const char* exportName) {
    if (!data::Global_Library)
        throw std::runtime_error(std::string(exportName) +
                                 " chamada depois de LibExit: o módulo está encerrado. Chame DBSyncXE para "
                                 "conectá-lo de novo.");
    if (!data::Global_Library->DBXConnection.connected())
        throw std::runtime_error(std::string(exportName) +
                                 " chamada sem conexão: o módulo não está conectado ao banco de dados (DBSyncXE "
                                 "não foi chamada ou não conectou).");
}

// A screen, or a message box of the module, waiting for the user runs a loop
// of its own further down this thread's stack: what that loop works on must
// not be destroyed under it.
void refuseWhileWaiting(const char* exportName) {
    if (modalScreens > 0 || (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                             QApplication::activeModalWidget()))
        throw std::runtime_error(std::string(exportName) +
                                 " chamada com uma janela da Precificação aguardando resposta: feche-a antes.");
}

// The screens hold statements of the main connection: they go before it is
// closed or replaced.
void closeScreens() {
    std::vector<QPointer<QWidget>> open;
    open.swap(screens);
    for (QPointer<QWidget>& screen : open)
        delete screen.data();
}

class ModalScreen {
public:
    ModalScreen() { ++modalScreens; }
    ~ModalScreen() { --modalScreens; }
    ModalScreen(const ModalScreen&) = delete;
    ModalScreen& operator=(const ModalScreen&) = delete;
};

}  // namespace

void startUp() {
    if (!data::Global_Library)
        data::Global_Library = new data::TGlobal_Library;
}

void dbSyncXE(const char* ansiSettings) {
    refuseWhileWaiting("DBSyncXE");
    startUp();
    closeScreens();
    data::Global_Library->Connect(data::parseHostSettings(ansiSettings ? ansiSettings : ""));
}

void setEmpresa(double codigoEmpresa) {
    requireConnected("SetEmpresa");
    data::Global_Library->SetEmpresa(codigoEmpresa);
}

void exFPrecificacaoProdutos(bool modal) {
    requireConnected("Ex_F_PrecificacaoProdutos");
    ensureApplication();
    // The lookup dialogs are widgets: they are made with the first screen.
    if (!common::F_PesquisaGlobal7)
        common::CreateLookupDialogs(data::Global_Library->DBXConnection, common::QtMessages::instance());
    QWidget* screen = pricing::createPricingScreen(data::Global_Library->DBXConnection);
    screens.erase(std::remove(screens.begin(), screens.end(), nullptr), screens.end());
    screens.emplace_back(screen);
    // A failure to read the server date leaves the screen neither shown nor
    // destroyed; it stays, hidden, until LibExit.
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
    ModalScreen running;
    runModal(*screen);
}

void libExit() {
    if (!data::Global_Library)
        throw std::runtime_error("LibExit chamada depois de LibExit: o módulo já está encerrado.");
    refuseWhileWaiting("LibExit");
    closeScreens();
    common::DestroyLookupDialogs();
    delete data::Global_Library;
    data::Global_Library = nullptr;
    delete ownApplication;
    ownApplication = nullptr;
}

void reportExportError(const char* exportName, const std::string& message) {
    try {
        data::NotificationLog(data::NotificationLog::defaultFolder())
            .save(std::string(exportName) + ": " + message, kErrorLogPrefix);
    } catch (const std::exception& e) {
        // The message still reaches the user below; the log's own failure
        // is told beside it.
        std::cerr << "precificacao: " << e.what() << "\n";
    }
    if (common::someoneCanAnswer())
        common::showError(message);
    else
        std::cerr << "precificacao: " << exportName << ": " << message << std::endl;
}

}  // namespace module
