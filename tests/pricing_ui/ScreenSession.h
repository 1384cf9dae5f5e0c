#pragma once
// A pricing screen on a private copy of the small demo database, on the
// stand-in or on the server, connected as the module connects (role,
// national-language parameters, company 1), shown and active, with a script
// for its modal windows. ScreenTest runs a test once on each backend.
#include "ModalScript.h"
#include "common/NumEdit.h"
#include "common/PesquisaGlobal.h"
#include "data/GlobalLibrary.h"
#include "platform/db/Statement.h"
#include "platform/text/FormatSettings.h"
#include "pricing/ui/TF_PrecificacaoProdutos.h"
#include "support/DemoConnection.h"
#include "support/DemoDb.h"
#include "support/GuiTest.h"
#include "support/LocaleGuard.h"
#include "support/OnBackends.h"
#include "support/Sql.h"

#include <QDir>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class ScreenSession {
public:
    explicit ScreenSession(Backend backend) : demo(copySmallDemo(backend)) {
        testsupport::connectToDemo(library, demo.settings);
        common::CreateLookupDialogs(library.DBXConnection, common::QtMessages::instance());
    }
    ~ScreenSession() {
        screen.reset();
        common::DestroyLookupDialogs();
    }

    // Creates and shows the screen (FormShow runs), waits until it is active.
    pricing::ui::TF_PrecificacaoProdutos& open() {
        screen = std::make_unique<pricing::ui::TF_PrecificacaoProdutos>(library.DBXConnection);
        screen->resize(1400, 800);
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return *screen;
    }

    // Table 1 of the warehouse shown, typed into its edit and loaded by the
    // toolbar's search.
    void loadTable1() {
        typeInto(screen->edtNumeroTabela, "1");
        QTest::keyClick(screen->edtNumeroTabela, Qt::Key_Tab);
        click(screen->btnLocaliza);
        ASSERT_TRUE(settle());
        ASSERT_GT(screen->context().MemPlanilha.rowCount(), 2);
    }

    // One value read on the same database.
    db::Value scalar(const std::string& sql, const std::string& param = {}, double value = 0) {
        return testsupport::scalar(library.DBXConnection, sql,
                                   param.empty() ? db::BindList{} : db::BindList{{param, db::Value::number(value)}});
    }

    // Waits until the script has no handler left and no modal window shows.
    // The screen is made active again, as the window manager would after a
    // message box.
    bool settle(int timeoutMs = 10000) {
        if (!QTest::qWaitFor([this] { return modals.idle() && !QApplication::activeModalWidget(); }, timeoutMs))
            return false;
        if (screen && QApplication::activeWindow() != screen.get()) {
            screen->activateWindow();
            // Not every platform plugin activates on request; the checks that follow tell.
            (void)QTest::qWaitFor([this] { return QApplication::activeWindow() == screen.get(); }, 2000);
        }
        return true;
    }

    DemoCopy demo;
    data::TGlobal_Library library;
    ModalScript modals;
    std::unique_ptr<pricing::ui::TF_PrecificacaoProdutos> screen;

private:
    testsupport::LocaleGuard locale_{text::FormatSettings::brazilian()};
};

// A test with a screen session `s` on the backend of its parameter: TEST_P,
// with the suite instantiated by INSTANTIATE_ON_BACKENDS.
class ScreenTest : public testing::TestWithParam<Backend> {
protected:
    ScreenSession s{GetParam()};
};

// Saves a picture of `w` as <build>/artifacts/<name>.png and returns its path.
inline QString saveArtifact(QWidget& w, const QString& name) {
    QApplication::processEvents();   // pending layouts, as the event loop would run them
    const QString path = artifactPath(name + QStringLiteral(".png"));
    w.grab().save(path);
    return path;
}

}  // namespace testsupport
