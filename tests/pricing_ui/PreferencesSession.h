#pragma once
// For the tests of the rounding rule and the margin limits on the screen:
// the user's preferences in a file of the test's own, and table 1 of
// warehouse 1 loaded as a user types it, once on each backend.
#include "ScreenSession.h"
#include "common/NumEdit.h"
#include "support/TempDir.h"

#include <QToolButton>

#include <cstdlib>

namespace testsupport {

// PRECIFICACAO_USER_SETTINGS names a fresh file for as long as it lives.
class PreferencesFile {
public:
    PreferencesFile() { setenv("PRECIFICACAO_USER_SETTINGS", path().c_str(), 1); }
    ~PreferencesFile() { unsetenv("PRECIFICACAO_USER_SETTINGS"); }
    PreferencesFile(const PreferencesFile&) = delete;
    PreferencesFile& operator=(const PreferencesFile&) = delete;
    std::string path() const { return dir_.file("preferencias.conf"); }
private:
    TempDir dir_;
};

// A screen session `s` on the backend of its parameter with `preferences`
// named for all its life: the screen saves them as it closes.
class PreferencesTest : public testing::TestWithParam<Backend> {
protected:
    PreferencesFile preferences;
    ScreenSession s{GetParam()};
};

// The table edit has the focus when the screen opens, so a click gives no
// new entry and Ctrl+A selects nothing (as in the native edit): the old text
// is selected first, then replaced by typing.
inline void loadTable1(ScreenSession& s, pricing::ui::TF_PrecificacaoProdutos& screen) {
    click(screen.edtNumeroTabela);
    screen.edtNumeroTabela->selectAll();
    QTest::keyClicks(screen.edtNumeroTabela, "1");
    ASSERT_EQ(screen.edtNumeroTabela->text(), QStringLiteral("1"));
    QTest::keyClick(screen.edtNumeroTabela, Qt::Key_Tab);
    click(screen.btnLocaliza);
    ASSERT_TRUE(s.settle());
    ASSERT_GT(screen.context().MemPlanilha.rowCount(), 0);
    ASSERT_EQ(screen.edtAlmoxarifado->text(), QStringLiteral("1"));
}

}  // namespace testsupport
