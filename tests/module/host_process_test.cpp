// The module in a host process of its own: the test host (or the host
// program) loads it, calls its exports in a given order and must end
// normally, with each refused call told in the notification log beside it.
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"
#include "support/DemoDb.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using testsupport::shellQuoted;

std::string built(const std::string& name) { return std::string(PREC_BINARY_DIR) + "/" + name; }

class HostProcess : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override {
        // The log goes beside the host program: each test runs its own copy.
        for (const char* program : {"tests/test_exports_host", "precificacao-host"})
            std::filesystem::copy_file(built(program), hostDir.file(std::filesystem::path(program).filename()));
        badSettings = hostDir.file("wrong-password.ini");
        std::ofstream(badSettings) << "SERVER NAME=" << (demo.settings.serverName.empty() ? demo.settings.folder
                                                                                         : demo.settings.serverName)
                                   << "\r\nUSER NAME=" << demo.settings.user
                                   << "\r\nPASSWORD=wrong\r\n";
    }

    // `display`: the environment of the windowing system for the run.
    testsupport::CommandOutcome run(const std::string& display, const std::string& program,
                                    const std::string& arguments) {
        // A host that waits for ever is stopped after a minute and fails.
        return testsupport::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + display +
                                           " PRECIFICACAO_MODULE_SETTINGS=" +
                                           shellQuoted(demo.settings.moduleSettingsFile) + " timeout 60 " +
                                           shellQuoted(hostDir.file(program)) + " " + arguments,
                                       true);
    }
    testsupport::CommandOutcome runSteps(const std::string& display, const std::string& steps) {
        return run(display, "test_exports_host", shellQuoted(built("libprecificacao.so")) + " " + steps);
    }
    std::string dbsync() const { return "dbsync=" + shellQuoted(demo.settings.settingsFile); }

    // Today's error log of the module beside the host.
    std::string log() const {
        const text::CivilDateTime today = text::decodeDateTime(text::nowLocal());
        char name[64];
        std::snprintf(name, sizeof name, "LogPDV/Precificacao_%02d%02d%02d.txt", today.year % 100, today.month,
                      today.day);
        return testsupport::readFile(hostDir.file(name));
    }

    testsupport::DemoCopy demo = testsupport::copySmallDemo(GetParam());
    testsupport::TempDir hostDir;
    std::string badSettings;
};

const std::string kOffscreen = "QT_QPA_PLATFORM=offscreen";
const std::string kNoDisplay = "";

TEST_P(HostProcess, EndsNormallyAfterLibExit) {
    for (const std::string& steps : {dbsync() + " empresa=2 libexit",
                                     dbsync() + " empresa=2 open=modeless events libexit",
                                     dbsync() + " open=modeless open=modeless events " + dbsync() + " events libexit",
                                     // Unloaded after LibExit, as the ERP does.
                                     dbsync() + " open=modeless events libexit unload"}) {
        const auto o = runSteps(kOffscreen, steps);
        EXPECT_EQ(o.status, 0) << steps << "\n" << o.out << o.err;
        EXPECT_NE(o.out.find("done libexit"), std::string::npos) << steps;
        EXPECT_EQ(log(), "") << steps;
    }
}

TEST_P(HostProcess, CallsOutOfOrderAreRefusedWithAClearError) {
    const auto o = runSteps(kOffscreen, "empresa=1 open=modeless " + dbsync() +
                                            " libexit empresa=2 open=modeless libexit");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("done empresa=1\ndone open=modeless\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("done libexit\ndone empresa=2\ndone open=modeless\ndone libexit\n"), std::string::npos)
        << o.out;
    const std::string l = log();
    for (const char* expected :
         {"SetEmpresa: SetEmpresa chamada sem conexão: o módulo não está conectado ao banco de dados",
          "Ex_F_PrecificacaoProdutos: Ex_F_PrecificacaoProdutos chamada sem conexão",
          "SetEmpresa: SetEmpresa chamada depois de LibExit: o módulo está encerrado.",
          "Ex_F_PrecificacaoProdutos: Ex_F_PrecificacaoProdutos chamada depois de LibExit",
          "LibExit: LibExit chamada depois de LibExit: o módulo já está encerrado."})
        EXPECT_NE(l.find(text::utf8ToAnsi(expected)), std::string::npos) << expected << "\n" << l;
    // Nobody can answer a box on this platform: the errors are told on standard error too.
    EXPECT_NE(o.err.find("SetEmpresa chamada depois de LibExit"), std::string::npos) << o.err;
}

TEST_P(HostProcess, AnErrorWithNobodyToAnswerDoesNotWait) {
    // The screen made the application object; the failed connect that follows
    // would show its error box on a platform where nobody can close it.
    const auto o = runSteps(kOffscreen, dbsync() + " open=modeless dbsync=" + shellQuoted(badSettings) + " libexit");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("done dbsync=" + badSettings + "\ndone libexit"), std::string::npos) << o.out;
    EXPECT_NE(log().find("DBSyncXE: ORA-01017"), std::string::npos) << log();
    EXPECT_NE(o.err.find("ORA-01017"), std::string::npos) << o.err;
}

TEST_P(HostProcess, ConnectsWithoutADisplayAndSaysSoWhenAScreenIsAsked) {
    const auto o = runSteps(kNoDisplay, dbsync() + " empresa=2 open=modal open=modeless libexit");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    const std::string l = log();
    // Connected and the company set: only the two screens were refused, for want of a display.
    EXPECT_EQ(l.find("DBSyncXE"), std::string::npos) << l;
    EXPECT_EQ(l.find("SetEmpresa"), std::string::npos) << l;
    const std::string refused = text::utf8ToAnsi(
        "Ex_F_PrecificacaoProdutos: Não há tela disponível (DISPLAY não definido): a tela Precificação Produtos "
        "só pode ser aberta numa sessão gráfica.");
    const size_t first = l.find(refused);
    ASSERT_NE(first, std::string::npos) << l;
    EXPECT_NE(l.find(refused, first + 1), std::string::npos) << l;
    EXPECT_NE(o.err.find("Não há tela disponível"), std::string::npos) << o.err;
}

TEST_P(HostProcess, TheHostProgramWithoutADisplayEndsNormally) {
    const auto o = run(kNoDisplay, "precificacao-host",
                       "--library " + shellQuoted(built("libprecificacao.so")) + " --settings " +
                           shellQuoted(demo.settings.settingsFile) + " --company 2");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(log().find(text::utf8ToAnsi("Ex_F_PrecificacaoProdutos: Não há tela disponível")), std::string::npos)
        << log();
    EXPECT_EQ(log().find("DBSyncXE"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Backends, HostProcess,
                         ::testing::Values(testsupport::Backend::StandIn, testsupport::Backend::Postgres),
                         [](const auto& info) { return std::string(testsupport::backendName(info.param)); });

}  // namespace
