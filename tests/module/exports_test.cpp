// Loads the built library with dlopen, as a host does, and drives it through
// its four exports against a private copy of the small demo database, on the
// stand-in and on a PostgreSQL server.
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/SessionRegistry.h"
#include "platform/pgdb/PgAdmin.h"
#include "platform/pgdb/PgSession.h"
#include "platform/text/DateTime.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace {

using DBSyncXEFn = void (*)(void*, void*, const char*);
using SetEmpresaFn = void (*)(double);
using ExFn = void (*)(void*, int);
using LibExitFn = void (*)();
using testsupport::Backend;

std::string libraryPath() { return std::string(PREC_BINARY_DIR) + "/libprecificacao.so"; }

std::set<QWidget*> pricingScreens() {
    std::set<QWidget*> screens;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromUtf8("Precificação Produtos"))
            screens.insert(w);
    return screens;
}

// The warehouse a pricing screen proposes when it opens: the default
// warehouse of the connection's current company, which it reads from the
// sales parameters (readable with the role only).
QString proposedWarehouse(QWidget* screen) { return screen->findChild<QLineEdit*>("edtAlmoxarifado")->text(); }

// The private copy of the demo, on either backend, and what the tests look at
// behind the module's back: its connections and the server clock.
class ExportsDatabase {
public:
    void open(Backend backend) { demo = testsupport::copySmallDemo(backend); }

    // The module's connections to the copy: the stand-in's session list, or
    // the server's backends logged on as the demo's user. A server backend
    // leaves its list a moment after its client closed: the count is read
    // again until it is `expected` or a few seconds have passed.
    size_t connectionsSettlingAt(size_t expected) const {
        if (demo.backend == Backend::StandIn)
            return hostdb::listSessions(demo.settings.folder).size();
        const auto admin = testsupport::administratorSession(demo);
        size_t count = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            count = static_cast<size_t>(admin->run("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                   "current_database() AND usename = lower($1)",
                                                   {db::Value::text(demo.settings.user)})
                                            .rows.at(0)
                                            .at(0)
                                            .asInteger());
            if (count == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return count;
    }

    // What another session sees of the stand-in's session; the server keeps a
    // session's role, language parameters and company to itself, and the
    // tests read them there through the screen (proposedWarehouse).
    std::optional<hostdb::SessionInfo> standInSession() const {
        if (demo.backend != Backend::StandIn)
            return std::nullopt;
        const auto s = hostdb::listSessions(demo.settings.folder);
        return s.size() == 1 ? std::optional(s[0]) : std::nullopt;
    }

    void setClockOffsetDays(double days) {
        if (demo.backend == Backend::StandIn)
            hostdb::Admin(demo.settings.folder).setClockOffsetDays(days);
        else
            pgdb::PgAdmin(*testsupport::administratorSession(demo)).setClockOffsetDays(days);
    }

    std::string serverName() const {
        return demo.settings.serverName.empty() ? demo.settings.folder : demo.settings.serverName;
    }

    testsupport::DemoCopy demo;
};

class ExportsTest : public testsupport::OnBackends<ExportsDatabase> {
protected:
    void SetUp() override {
        setenv("PRECIFICACAO_MODULE_SETTINGS", demo.settings.moduleSettingsFile.c_str(), 1);
        handle = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        dbSync = reinterpret_cast<DBSyncXEFn>(dlsym(handle, "DBSyncXE"));
        setEmpresa = reinterpret_cast<SetEmpresaFn>(dlsym(handle, "SetEmpresa"));
        open = reinterpret_cast<ExFn>(dlsym(handle, "Ex_F_PrecificacaoProdutos"));
        libExit = reinterpret_cast<LibExitFn>(dlsym(handle, "LibExit"));
        ASSERT_TRUE(dbSync && setEmpresa && open && libExit);
    }
    void TearDown() override {
        for (QWidget* w : pricingScreens())
            w->close();
    }

    // The settings text with lower-case names, as some hosts write it.
    std::string lowerCaseSettings(const std::string& company) const {
        std::string t = "server name=" + serverName() + "\r\nuser name=" + demo.settings.user +
                        "\r\npassword=" + demo.settings.password + "\r\n";
        if (!company.empty())
            t += "default company=" + company + "\r\n";
        return t;
    }

    // Server clock = local clock + `difference` days.
    void serverAheadBy(double difference) {
        const double localMinusUtc = text::nowLocal() - text::nowUtc();
        setClockOffsetDays(localMinusUtc + difference);
    }

    // Opens a modal screen; a timer notes what appeared and closes it.
    struct ModalOutcome {
        bool screenShown = false;
        QString message;
    };
    ModalOutcome openModal() {
        ModalOutcome outcome;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                outcome.message = box->text();
                box->accept();
            }
            for (QWidget* w : pricingScreens()) {
                outcome.screenShown = true;
                w->close();
            }
        });
        timer.start();
        open(nullptr, 1);
        return outcome;
    }

    // Opens a modeless screen and returns it.
    QPointer<QWidget> openModeless() {
        const std::set<QWidget*> before = pricingScreens();
        open(nullptr, 0);
        for (QWidget* w : pricingScreens())
            if (!before.count(w))
                return w;
        return nullptr;
    }

    void* handle = nullptr;
    DBSyncXEFn dbSync = nullptr;
    SetEmpresaFn setEmpresa = nullptr;
    ExFn open = nullptr;
    LibExitFn libExit = nullptr;
};

// Company 1's default warehouse is 1, company 2's is 10.
TEST_P(ExportsTest, TheHostsOrderOfCallsWorksEndToEnd) {
    dbSync(nullptr, nullptr, lowerCaseSettings("1").c_str());
    ASSERT_EQ(connectionsSettlingAt(1), 1u) << "DBSyncXE did not connect";
    if (const auto s = standInSession()) {
        EXPECT_TRUE(s->roleEnabled);
        EXPECT_TRUE(s->nlsSet);
        EXPECT_EQ(s->empresa, 1);
    }
    QPointer<QWidget> first = openModeless();
    ASSERT_TRUE(first);
    EXPECT_EQ(proposedWarehouse(first), "1");
    first->close();

    setEmpresa(2);
    if (const auto s = standInSession())
        EXPECT_EQ(s->empresa, 2);

    // The server's clock reads whole seconds, cut down as the host's SYSDATE
    // is: it may read up to a second behind the offset set. Where a reading
    // a second behind would cross the limit, the offset is three quarters of
    // a second further ahead.
    const double oneSecond = 1.0 / 86400, margin = 0.75 * oneSecond;
    serverAheadBy(0.125);
    ModalOutcome ahead = openModal();
    EXPECT_TRUE(ahead.screenShown);
    EXPECT_TRUE(ahead.message.isEmpty());

    serverAheadBy(-0.125 + margin);
    EXPECT_TRUE(openModal().screenShown) << "local clock three hours ahead must still open";

    serverAheadBy(0.125 + oneSecond + margin);
    ModalOutcome refused = openModal();
    EXPECT_FALSE(refused.screenShown);
    EXPECT_EQ(refused.message, QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));

    serverAheadBy(-0.125 - oneSecond);
    EXPECT_FALSE(openModal().screenShown);

    // Non-modal: shown whatever the clocks say, a new screen each time.
    QPointer<QWidget> second = openModeless();
    QPointer<QWidget> third = openModeless();
    ASSERT_TRUE(second && third);
    EXPECT_EQ(pricingScreens().size(), 2u);
    EXPECT_EQ(proposedWarehouse(third), "10") << "SetEmpresa(2) did not reach the connection";

    libExit();
    EXPECT_EQ(connectionsSettlingAt(0), 0u) << "LibExit must close the connection";
}

// On this platform nobody could answer an error box: the export returns at
// once and the error waits in the notification log.
TEST_P(ExportsTest, AnErrorInsideAnExportReachesTheLogAndNeverTheHostAsAnException) {
    std::string bad = "SERVER NAME=" + serverName() + "\nUSER NAME=" + demo.settings.user + "\nPASSWORD=wrong\n";
    QTimer timer;
    QString shown;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    timer.start();
    dbSync(nullptr, nullptr, bad.c_str());
    EXPECT_EQ(shown, QString()) << "no box where nobody can answer it";
    EXPECT_EQ(connectionsSettlingAt(0), 0u);
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string dir(exe, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));
    const text::CivilDateTime today = text::decodeDateTime(text::nowLocal());
    char name[64];
    std::snprintf(name, sizeof name, "/LogPDV/Precificacao_%02d%02d%02d.txt", today.year % 100, today.month, today.day);
    EXPECT_NE(testsupport::readFile(dir + name).find("DBSyncXE: ORA-01017"), std::string::npos);
    libExit();
}

// Minimizing is not closing: the modal screen, and what was typed into it,
// stay until the user closes it.
TEST_P(ExportsTest, MinimizingTheModalScreenKeepsItUntilItIsClosed) {
    dbSync(nullptr, nullptr, lowerCaseSettings("1").c_str());
    QPointer<QWidget> screen;
    bool keptMinimized = false;
    QString margemAfterRestore;
    int step = 0;
    QTimer timer;
    timer.setInterval(30);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        switch (step) {
        case 0: {
            if (pricingScreens().empty())
                return;
            screen = *pricingScreens().begin();
            auto* margem = screen->findChild<QLineEdit*>("edtMargem");
            margem->setFocus();
            margem->selectAll();
            QTest::keyClicks(margem, "25");
            // As the window manager's minimize button does.
            screen->windowHandle()->showMinimized();
            step = 1;
            return;
        }
        case 1:
            keptMinimized = screen && screen->isMinimized();
            if (screen)
                screen->windowHandle()->showMaximized();
            step = 2;
            return;
        case 2:
            if (screen) {
                margemAfterRestore = screen->findChild<QLineEdit*>("edtMargem")->text();
                QTest::mouseClick(screen->findChild<QToolButton*>("btnSair"), Qt::LeftButton);
            }
            step = 3;
            return;
        }
    });
    timer.start();
    open(nullptr, 1);
    timer.stop();
    EXPECT_TRUE(keptMinimized) << "the modal loop ended when the screen was minimized";
    EXPECT_EQ(margemAfterRestore, "25");
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(screen.isNull()) << "a closed modal screen is destroyed";
    libExit();
}

// Screens hold statements of the main connection: a new DBSyncXE and LibExit
// close them before the connection goes.
TEST_P(ExportsTest, OpenScreensCloseBeforeTheirConnectionGoes) {
    dbSync(nullptr, nullptr, lowerCaseSettings("1").c_str());
    open(nullptr, 0);
    open(nullptr, 0);
    const std::set<QWidget*> shown = pricingScreens();
    std::vector<QPointer<QWidget>> first(shown.begin(), shown.end());
    ASSERT_EQ(first.size(), 2u);

    dbSync(nullptr, nullptr, lowerCaseSettings("2").c_str());
    for (const QPointer<QWidget>& screen : first)
        EXPECT_TRUE(screen.isNull()) << "a screen of the replaced connection is still open";
    ASSERT_EQ(connectionsSettlingAt(1), 1u) << "the replaced connection is still open";
    if (const auto s = standInSession())
        EXPECT_EQ(s->empresa, 2);

    QPointer<QWidget> second = openModeless();
    ASSERT_TRUE(second);
    ASSERT_EQ(pricingScreens().size(), 1u);
    EXPECT_EQ(proposedWarehouse(second), "10") << "the new connection's company is 2";
    libExit();
    EXPECT_TRUE(second.isNull()) << "a screen outlived LibExit";
    EXPECT_EQ(connectionsSettlingAt(0), 0u);
}

INSTANTIATE_ON_BACKENDS(ExportsTest);

TEST(LibraryExports, OnlyTheFourExportsAreVisible) {
    const testsupport::CommandOutcome nm =
        testsupport::runCommand("nm -D --defined-only " + testsupport::shellQuoted(libraryPath()), true);
    ASSERT_EQ(nm.status, 0) << nm.err;
    std::set<std::string> functions;
    std::istringstream lines(nm.out);
    std::string addr, type, name;
    while (lines >> addr >> type >> name)
        if (type == "T" || type == "t" || type == "W")
            functions.insert(name);
    EXPECT_EQ(functions, (std::set<std::string>{"DBSyncXE", "Ex_F_PrecificacaoProdutos", "LibExit", "SetEmpresa"}));
}

}  // namespace
