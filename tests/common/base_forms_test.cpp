// The base windows: toolbar and popup menu settings, Enter handling, the
// enabling rule of the entry toolbar and the update-flag helpers.
#include "common/EntryGridXE.h"
#include "common/NumEdit.h"
#include "platform/db/DbError.h"
#include "support/CannedDriver.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace common;

namespace {

// `n` rows of one column ID, n down to 1.
testsupport::CannedResult idRows(int n) {
    // The column is described even when n is 0, so an empty result still has its ID field. For n =
    // 3 the rows are 3, 2, 1.
    testsupport::CannedResult r{{{"ID", db::FieldType::Int32}}, {}};
    for (int id = n; id > 0; --id)
        r.rows.push_back({db::Value::integer(id)});
    return r;
}

// The form under test reads from a canned driver, so a test decides how many rows the main table
// has. openWithRows swaps the canned result and opens the table again, and the tests then look at
// which buttons and menu items the form has enabled.
class EntryGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver_ = std::make_shared<testsupport::CannedDriver>(idRows(0));
        // The driver is registered under its name before the connection asks for that name in
        // DriverID and opens.
        db::overrideDriver("RowsTest", driver_);
        connection_.setParam("DriverID", "RowsTest");
        connection_.open();
        form_ = std::make_unique<TCF_EntryGridXE>(connection_);
        form_->MainTable.setText("SELECT ID FROM T");
    }
    void TearDown() override {
        // The form goes first, while the connection it was built on and the registered driver are
        // still there. The driver's name is cleared only afterwards.
        form_.reset();
        db::overrideDriver("RowsTest", nullptr);
    }
    void openWithRows(int rows) {
        // The result must be replaced before the open, since it is the open that fetches rows.
        driver_->result() = idRows(rows);
        form_->OpenMainTable();
    }

    // Members are destroyed in reverse order, so even without TearDown the form would go before
    // its connection, and the connection before this pointer to the driver.
    std::shared_ptr<testsupport::CannedDriver> driver_;
    db::Connection connection_;
    std::unique_ptr<TCF_EntryGridXE> form_;
};

// ---------------------------------------------------------------- layout

struct ButtonRow {
    const char* name;
    // A row without a caption is checked for its place and visibility only, which suits separators
    // and the button that has no listed text.
    const char* caption;
    const char* hint;
    bool hidden;
};

// The order of the rows is part of the check: it is the order of the widgets from left to right.
const ButtonRow kButtons[] = {
    {"btnNovo", "&Novo", "Cria um novo registro", false},
    {"btnAltera", "&Altera", "Altera o registro corrente", false},
    {"btnExclui", "&Exclui", "Exclui o registro corrente", false},
    {"Template_Separator2", nullptr, nullptr, false},
    {"btnLocaliza", "&Localiza", "Localiza um registro", false},
    {"btnPesquisa", "&Pesquisa", "Localiza um registro", true},
    {"btnFiltro", "&Filtro", "Filtra os dados", false},
    {"btnImprime", "&Imprime", "Imprime relatório de conferência", false},
    {"Template_Separator3", nullptr, nullptr, false},
    {"btnSair", "&Sair", "Fechar a janela", false},
    {"cxButton1", nullptr, nullptr, true},
};

TEST_F(EntryGridTest, ToolbarButtonsInOrderWithCaptionsHintsAndSizes) {
    QLayout* layout = form_->ToolBar1->layout();
    // The first separator is the starting point. indexOf gives -1 for a widget outside the layout,
    // which the next check turns into a failure.
    int previous = layout->indexOf(form_->Template_Separator1);
    EXPECT_GE(previous, 0);
    for (const ButtonRow& row : kButtons) {
        SCOPED_TRACE(row.name);
        auto* w = form_->ToolBar1->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(w, nullptr);
        const int index = layout->indexOf(w);
        // Positions must rise strictly but need not be neighbours, so extra items between two
        // buttons are accepted. A widget that is not in the layout gives -1 and fails here.
        EXPECT_GT(index, previous);
        previous = index;
        // The form is never shown in this test, so isVisible would be false for every button.
        // isHidden tells whether the button itself was hidden.
        EXPECT_EQ(w->isHidden(), row.hidden);
        if (!row.caption)
            continue;
        auto* b = qobject_cast<QToolButton*>(w);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(b->size(), QSize(65, 26));
        EXPECT_TRUE(b->autoRaise());
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_TRUE(b->font().bold());
    }
}

TEST_F(EntryGridTest, WindowCaptionsAndStrip) {
    EXPECT_EQ(form_->windowTitle(), "CF_EntryGridXE");
    EXPECT_EQ(form_->size(), QSize(852, 466));
    EXPECT_EQ(form_->Panel_ToolBar->height(), 37);
    EXPECT_EQ(form_->Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    // The base window is built on its own to see its placeholder title, which the entry grid
    // replaces.
    TCF_Global_FormXE base;
    EXPECT_EQ(base.windowTitle(), QString::fromUtf8("<Inserir um Título>"));
}

struct MenuRow {
    const char* name;   // nullptr: a separator
    const char* caption;
    const char* shortcut;
    bool visible;
};

const MenuRow kMenu[] = {
    {"Novo1", "&Novo", "Ins", true},
    {"Altera1", "&Altera", "Alt+Return", true},
    {"Exclui1", "&Exclui", "Ctrl+Del", true},
    {nullptr, nullptr, nullptr, true},
    {"Localizar", "Localizar", "F9", false},
    {"LimparFiltro", "Limpar Filtro", "F10", false},
    {nullptr, nullptr, nullptr, true},
    {"Imprime1", "&Imprime", "Ctrl+P", true},
    {nullptr, nullptr, nullptr, true},
    {"Sair1", "&Sair", "Ctrl+F4", true},
};

TEST_F(EntryGridTest, PopupMenuItemsAndShortcuts) {
    const QList<QAction*> actions = form_->Main_PopupMenu->actions();
    // The sizes must match before the loop, because it uses the same index for the table and for
    // the menu's actions.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(kMenu)));
    for (size_t i = 0; i < std::size(kMenu); ++i) {
        const MenuRow& row = kMenu[i];
        QAction* a = actions[static_cast<qsizetype>(i)];
        SCOPED_TRACE(i);
        if (!row.name) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        EXPECT_EQ(a->objectName(), row.name);
        EXPECT_EQ(a->text(), QString::fromUtf8(row.caption));
        // The portable form spells key names the same way on each platform and in each language,
        // so the table can hold plain text.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), row.shortcut);
        EXPECT_EQ(a->isVisible(), row.visible);
    }
}

TEST_F(EntryGridTest, SairClosesTheWindow) {
    form_->show();
    QTest::mouseClick(form_->btnSair, Qt::LeftButton);
    EXPECT_FALSE(form_->isVisible());
}

// ---------------------------------------------------------------- AtualizaBotoes

TEST_F(EntryGridTest, AtualizaBotoesAfterEmptyThenNonEmptyOpen) {
    // The empty open comes first so that the second part shows the buttons being switched on
    // again, not merely left at their starting state. btnNovo needs no row, so it is enabled from
    // the start.
    openWithRows(0);
    EXPECT_TRUE(form_->btnNovo->isEnabled());
    EXPECT_FALSE(form_->btnAltera->isEnabled());
    EXPECT_FALSE(form_->Altera1->isEnabled());
    EXPECT_FALSE(form_->btnExclui->isEnabled());
    EXPECT_FALSE(form_->Exclui1->isEnabled());
    EXPECT_FALSE(form_->btnImprime->isEnabled());
    EXPECT_FALSE(form_->Imprime1->isEnabled());

    openWithRows(3);
    EXPECT_TRUE(form_->btnAltera->isEnabled());
    EXPECT_TRUE(form_->Altera1->isEnabled());
    EXPECT_TRUE(form_->btnExclui->isEnabled());
    EXPECT_TRUE(form_->Exclui1->isEnabled());
    EXPECT_TRUE(form_->btnImprime->isEnabled());
    EXPECT_TRUE(form_->Imprime1->isEnabled());
}

// The two flags work differently. notInsert switches the insert button and menu item off, while
// notDelete makes the update leave the delete button alone: it was disabled by the empty open and
// stays so although there are now 2 rows.
TEST_F(EntryGridTest, NotInsertAndNotDelete) {
    openWithRows(0);   // btnExclui now disabled
    form_->notInsert = true;
    form_->notDelete = true;
    openWithRows(2);
    EXPECT_FALSE(form_->btnNovo->isEnabled());
    EXPECT_FALSE(form_->Novo1->isEnabled());
    EXPECT_TRUE(form_->btnAltera->isEnabled());
    EXPECT_FALSE(form_->btnExclui->isEnabled());   // left as it was
    form_->notInsert = false;
    // The state is worked out again when this handler runs, and with notInsert cleared the button
    // comes back.
    form_->MainTableAfterPost();
    EXPECT_TRUE(form_->btnNovo->isEnabled());
}

TEST_F(EntryGridTest, HiddenButtonsKeepTheirState) {
    openWithRows(2);
    form_->btnAltera->hide();
    form_->btnImprime->hide();
    // The table is emptied after the two buttons were hidden while enabled. Had they been updated
    // like the visible btnExclui, they would be disabled now.
    driver_->result() = idRows(0);
    // The table is opened directly, not through OpenMainTable, and the after-delete handler is
    // then called by hand as the step that updates the buttons.
    form_->MainTable.open();
    form_->MainTableAfterDelete();
    EXPECT_TRUE(form_->btnAltera->isEnabled());
    EXPECT_TRUE(form_->btnImprime->isEnabled());
    EXPECT_FALSE(form_->btnExclui->isEnabled());
}

// ---------------------------------------------------------------- Enter

class EnterKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The controls are created in the order in which Enter should visit them, because Qt's
        // default tab order follows the order of creation. Being children of ClientArea, they are
        // deleted with the form, so the pointers kept here own nothing.
        auto* layout = new QVBoxLayout(form_.ClientArea);
        first_ = new QLineEdit(form_.ClientArea);
        number_ = new TNumEdit(form_.ClientArea);
        grid_ = new QTableView(form_.ClientArea);
        last_ = new QLineEdit(form_.ClientArea);
        // Two rows of three columns are the least that let a test tell wrapping within a row from
        // moving to the next row.
        model_.setRowCount(2);
        model_.setColumnCount(3);
        grid_->setModel(&model_);
        for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(number_),
                           static_cast<QWidget*>(grid_), static_cast<QWidget*>(last_)})
            layout->addWidget(w);
        form_.show();
        // Keyboard focus is given only inside the active window, so the hasFocus checks in the
        // tests depend on this step and on the wait after it.
        QApplication::setActiveWindow(&form_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    }

    TCF_Global_FormXE form_;
    QStandardItemModel model_;
    QLineEdit* first_ = nullptr;
    TNumEdit* number_ = nullptr;
    QTableView* grid_ = nullptr;
    QLineEdit* last_ = nullptr;
};

TEST_F(EnterKeyTest, EnterInEditMovesFocusAndEditGetsNoEnter) {
    first_->setFocus();
    // The spy shows that the form takes the key before the edit sees it. If the edit got it too,
    // it would emit returnPressed.
    QSignalSpy returnSpy(first_, &QLineEdit::returnPressed);
    QTest::keyClick(first_, Qt::Key_Return);
    EXPECT_TRUE(number_->hasFocus());
    EXPECT_EQ(returnSpy.count(), 0);

    QSignalSpy numberReturnSpy(number_, &QLineEdit::returnPressed);
    // The Enter key of the number pad has its own key code, Key_Enter, so it is tried separately
    // from Key_Return.
    QTest::keyClick(number_, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(grid_->hasFocus());
    EXPECT_EQ(numberReturnSpy.count(), 0);
}

TEST_F(EnterKeyTest, OtherKeysReachTheControl) {
    first_->setFocus();
    QTest::keyClicks(first_, "abc");
    EXPECT_EQ(first_->text(), "abc");
    EXPECT_TRUE(first_->hasFocus());
}

// From row 1, column 1 the first Enter goes to column 2, the last, and the second goes back to
// column 0 of the same row, not to row 2. Two activated signals show that the grid received both
// keys as well, unlike the edits.
TEST_F(EnterKeyTest, EnterOnGridMovesToNextColumnAndWrapsAndGridStillGetsIt) {
    grid_->setFocus();
    grid_->setCurrentIndex(model_.index(1, 1));
    QSignalSpy activated(grid_, &QAbstractItemView::activated);
    QTest::keyClick(grid_, Qt::Key_Return);
    EXPECT_EQ(grid_->currentIndex(), model_.index(1, 2));
    QTest::keyClick(grid_, Qt::Key_Return);
    EXPECT_EQ(grid_->currentIndex(), model_.index(1, 0));
    EXPECT_TRUE(grid_->hasFocus());
    EXPECT_EQ(activated.count(), 2);
}

TEST_F(EnterKeyTest, HiddenGridColumnsAreSkipped) {
    // With column 2 hidden, column 1 is the last one visible, so Enter goes from there straight to
    // column 0.
    grid_->setColumnHidden(2, true);
    grid_->setFocus();
    grid_->setCurrentIndex(model_.index(0, 1));
    QTest::keyClick(grid_, Qt::Key_Return);
    EXPECT_EQ(grid_->currentIndex(), model_.index(0, 0));
}

// ---------------------------------------------------------------- update flags

TEST(UpdateFlagsTest, SetFlagKeyMarksKeysAndDropsInWhereElsewhere) {
    TCF_Global_FormXE form;
    // The four fields cover each case: a key that has some flags, a key that has none, a field
    // outside the keys, and a field whose name differs from a key only in case.
    TDataSetFields data;
    data.add({"A", UpdateFlag::InUpdate});
    data.add({"B", {}});
    data.add({"C", UpdateFlag::InUpdate | UpdateFlag::InWhere});
    data.add({"a", UpdateFlag::InWhere | UpdateFlag::InKey});
    form.SetFlagKey(data, {"A", "B"});
    const UpdateFlags key = UpdateFlag::InUpdate | UpdateFlag::InWhere | UpdateFlag::InKey;
    EXPECT_EQ(data.Fields()[0].ProviderFlags, key);
    EXPECT_EQ(data.Fields()[1].ProviderFlags, key);
    // C is not in the key list, so it loses InWhere and keeps InUpdate.
    EXPECT_EQ(data.Fields()[2].ProviderFlags, UpdateFlags(UpdateFlag::InUpdate));
    // The lower-case "a" doesn't match the key "A". It loses InWhere like any other field, but an
    // InKey it already had is not taken away.
    EXPECT_EQ(data.Fields()[3].ProviderFlags, UpdateFlags(UpdateFlag::InKey));   // case-sensitive match
}

TEST(UpdateFlagsTest, SetFlagFieldSetsExactFlagsUntilAMissingName) {
    TCF_Global_FormXE form;
    TDataSetFields data({{"CODIGO"}, {"NOME"}, {"VALOR"}});
    // Required is set on each field beforehand, so the checks can show which ones SetFlagField
    // reached and cleared.
    for (auto& f : data.Fields())
        f.Required = true;
    // Names are handled in the order given. "codigo" finds CODIGO in spite of the case, "FALTA"
    // does not exist and throws, and VALOR after it is never reached.
    EXPECT_THROW(form.SetFlagField(data, {"codigo", "FALTA", "VALOR"}, UpdateFlag::InKey), db::DbError);
    EXPECT_EQ(data.Fields()[0].ProviderFlags, UpdateFlags(UpdateFlag::InKey));
    EXPECT_FALSE(data.Fields()[0].Required);
    // VALOR still has the flags a field starts with, so the changes made before the error stay and
    // nothing after it is applied.
    EXPECT_EQ(data.Fields()[2].ProviderFlags, UpdateFlag::InUpdate | UpdateFlag::InWhere);
    EXPECT_TRUE(data.Fields()[2].Required);
}

}  // namespace
