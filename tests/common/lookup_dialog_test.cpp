// The lookup dialog on the small demo database, on each backend, driven with
// real key and mouse events inside its modal loop. A recording driver around
// the real one shows what reaches the server.
#include "common/PesquisaGlobal.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordingDriver.h"
#include "platform/db/Statement.h"
#include "platform/text/FormatSettings.h"
#include "support/DemoConnection.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/GuiTest.h"
#include "support/ScriptedMessages.h"
#include "support/LocaleGuard.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using common::TPesquisaGlobal;
using common::pgSingle;
using common::pgWordSearch;

namespace {

// The pricing screen's warehouse lookup: active warehouses of every company.
const char* const kWarehouses =
    "select codigo_almoxarifado \"Código\", nome \"Descrição\", codigo_empresa \"Empresa\"      "
    "from kaldo_mat.almoxarifado     where ativo = 1  ORDER BY codigo_almoxarifado";

// The shared demo on one backend, read through the recording driver, and the
// dialog on that connection.
class LookupDialogDatabase {
public:
    LookupDialogDatabase() = default;
    // The object registers its recorder under a driver name shared by the whole program and
    // removes it on destruction. A copy would remove it a second time, so copying is ruled out.
    LookupDialogDatabase(const LookupDialogDatabase&) = delete;
    LookupDialogDatabase& operator=(const LookupDialogDatabase&) = delete;

    // Puts the recorder in front of the real driver, logs in, takes the role and builds the
    // dialog, in that order. Nothing works on this object before the call, as the dialog does not
    // exist until then.
    void open(testsupport::Backend backend) {
        const hostdb::DemoSettings& demo = testsupport::sharedSmallDemo(backend);
        // The real driver must be fetched before the override is set. The other way round, the
        // name would already lead to the override.
        recorder_ = std::make_shared<db::RecordingDriver>(db::driverFor("Ora"));
        db::overrideDriver("Ora", recorder_);
        connection_.setParam("DriverID", "Ora");
        connection_.setParam("Database", testsupport::demoDatabase(demo));
        connection_.setParam("User_Name", demo.user);
        connection_.setParam("Password", demo.password);
        connection_.open();
        // The role is set on the same connection the dialog uses, because a role holds for one
        // session only.
        db::Statement role(connection_);
        role.setText("SET ROLE KALDO_USER IDENTIFIED BY " + demo.rolePassword);
        role.execSQL();
        dialog_ = std::make_unique<common::TF_PesquisaGlobal7>(&connection_, &messages_);
        // Drops what the login and the role have sent, so that the first statement a test sees is
        // the dialog's own.
        recorder_->clear();
    }

    ~LookupDialogDatabase() {
        // Taken down in the reverse order of open(): the dialog while its connection lives, the
        // connection while its driver is registered, and the override last.
        dialog_.reset();
        connection_.close();
        db::overrideDriver("Ora", nullptr);
    }

protected:
    // Opens the dialog and runs `script` inside its modal loop, once the
    // window is active. The script must end the dialog itself.
    db::Value openAndRun(const std::function<void(TPesquisaGlobal&)>& script, common::pgStyle style = pgWordSearch,
                         const std::string& sql = kWarehouses, int resultField = 1, int defaultField = 2,
                         int defaultOperator = 3, const std::string& orderField = "") {
        bool ran = false;
        // Open does not return until the dialog ends, so the script has to be queued beforehand. A
        // timer of 0 fires as soon as the dialog's own event loop runs.
        QTimer::singleShot(0, dialog_.get(), [&] {
            ran = true;
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
            script(*dialog_);
            // A failed ASSERT inside a script leaves only the script, not the test. The dialog may
            // then still be open, and rejecting it here keeps Open from waiting for ever.
            if (dialog_->isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                dialog_->reject();
            }
        });
        const db::Value result = dialog_->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
        // If Open came back without entering its loop, the script's checks would not have run and
        // the test would pass for nothing.
        EXPECT_TRUE(ran);
        return result;
    }

    // Types `text` key by key; QTest's ASCII table does not know accents, so
    // those go as key events carrying their text.
    static void typeSearch(TPesquisaGlobal& d, const QString& text) {
        // The box is cleared first because the dialog keeps its search text between calls and
        // typing would add to it.
        d.Word_Search->clear();
        for (const QChar c : text) {
            // Characters from 0x80 up, such as the "á" in "d'água", go the other way, as an
            // unknown key that carries its text.
            if (c.unicode() < 0x80)
                QTest::keyClick(d.Word_Search, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, d.Word_Search, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    static QString cell(TPesquisaGlobal& d, int row, int column) {
        return d.cdsMain->data(d.cdsMain->index(row, column)).toString();
    }

    // Clicks the middle of the column's title. The header is a scrolling view, so the event goes
    // to its viewport, and the position is taken relative to that.
    static void clickTitle(TPesquisaGlobal& d, int column) {
        QHeaderView* header = d.DBGrid1->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    std::string lastSql() const {
        const auto sent = recorder_->statements();
        // Gives empty text when nothing has been sent, so a search in it simply finds nothing.
        return sent.empty() ? std::string() : sent.back().sql;
    }

    // Declared first, so it is destroyed last, and the Brazilian formats stay in force while the
    // dialog and the connection are taken down.
    testsupport::LocaleGuard locale_{text::FormatSettings::brazilian()};
    std::shared_ptr<db::RecordingDriver> recorder_;
    db::Connection connection_;
    testsupport::ScriptedMessages messages_;
    std::unique_ptr<common::TF_PesquisaGlobal7> dialog_;
};

using LookupDialogTest = testsupport::OnBackends<LookupDialogDatabase>;
INSTANTIATE_ON_BACKENDS(LookupDialogTest);

TEST_P(LookupDialogTest, OpensWithPresetsAndFocusOnTheSearchText) {
    const db::Value result = openAndRun([](TPesquisaGlobal& d) {
        // The defaults of openAndRun choose field 2 and operator 3, both counted from 1, which are
        // "Descrição" and "Contendo" below.
        EXPECT_EQ(d.cdsMain->rowCount(), 5);   // the active warehouses
        EXPECT_EQ(d.DBGrid1->currentIndex().row(), 0);
        EXPECT_EQ(d.ComboBox1->count(), 3);
        EXPECT_EQ(d.ComboBox1->currentText(), QString::fromUtf8("Descrição"));
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        EXPECT_TRUE(d.Word_Search->hasFocus());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(result.isNull());
    const auto sent = recorder_->statements();
    ASSERT_EQ(sent.size(), 1u);
    // The caller's statement is wrapped as a subquery, so its own WHERE and ORDER BY stay
    // untouched. The two comments mark where the dialog puts a search and a sort. With neither
    // asked for, nothing follows them.
    EXPECT_EQ(sent[0].sql, "SELECT * FROM (\n" + std::string(kWarehouses) +
                               "\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */");
}

TEST_P(LookupDialogTest, SearchLeavingOneRowReturnsIt) {
    const db::Value result = openAndRun([](TPesquisaGlobal& d) {
        typeSearch(d, "central");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // No button is pressed: a search that leaves a single row confirms it and ends the dialog
        // by itself.
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(result.asInteger(), 1);
    const auto sent = recorder_->statements();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().sql.find("/* Clausula WHERE */\nWHERE Upper(\"Descrição\") LIKE :valor\n"
                                   "/* Clausula ORDER BY */"),
              std::string::npos);
    // Capitals are the starting case option, so "central" is bound as "%CENTRAL%" and compared
    // with Upper of the column. The percent signs come from the operator "Contendo".
    EXPECT_EQ(sent.back().bind("valor"), db::Value::text("%CENTRAL%"));
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_P(LookupDialogTest, SearchLeavingSeveralRowsKeepsTheDialogOnTheFirst) {
    const db::Value result = openAndRun([](TPesquisaGlobal& d) {
        typeSearch(d, "campinas");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(d.cdsMain->rowCount(), 2);
        EXPECT_EQ(d.DBGrid1->currentIndex().row(), 0);
        EXPECT_TRUE(d.Word_Search->hasFocus());   // the focus stays
        // The caller's order by code still holds, so of the two matches the warehouse with code 10
        // is first, and OK returns it.
        EXPECT_EQ(cell(d, 0, 0), "10");
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(result.asInteger(), 10);
}

// The keyboard alone: Down from the search text goes into the results, Down
// again to the next row, Enter confirms the row the user stands on.
TEST_P(LookupDialogTest, DownFromTheSearchGoesIntoTheResultsAndEnterConfirmsTheRow) {
    const db::Value result = openAndRun([](TPesquisaGlobal& d) {
        typeSearch(d, "campinas");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        ASSERT_EQ(d.cdsMain->rowCount(), 2);
        QTest::keyClick(d.Word_Search, Qt::Key_Down);
        ASSERT_TRUE(d.DBGrid1->hasFocus());
        // The first Down only moves the focus and leaves the current row at 0. It takes the second
        // one, sent to the list, to reach row 1, whose code is 11.
        EXPECT_EQ(d.DBGrid1->currentIndex().row(), 0);
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(d.DBGrid1->currentIndex().row(), 1);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(result.asInteger(), 11);
}

TEST_P(LookupDialogTest, SearchWithoutRowsMovesTheFocusToTheList) {
    const db::Value result = openAndRun([](TPesquisaGlobal& d) {
        typeSearch(d, "nenhum almoxarifado assim");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(d.cdsMain->rowCount(), 0);
        EXPECT_TRUE(d.DBGrid1->hasFocus());
        // With no row to stand on, confirming ends the dialog and gives null, the same result as
        // cancelling.
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);   // confirming an empty list
    });
    EXPECT_TRUE(result.isNull());
}

TEST_P(LookupDialogTest, SortAfterSearchKeepsTheSearch) {
    const db::Value result = openAndRun([this](TPesquisaGlobal& d) {
        typeSearch(d, "fria");
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        ASSERT_EQ(d.cdsMain->rowCount(), 2);
        // Before the sort the caller's order by code applies, so code 2 is first. After the click
        // on the title the two rows come by description instead.
        EXPECT_EQ(cell(d, 0, 0), "2");

        clickTitle(d, 1);   // "Descrição"
        ASSERT_EQ(d.cdsMain->rowCount(), 2);
        EXPECT_EQ(cell(d, 0, 1), QString::fromUtf8("Câmara Fria Campinas"));
        EXPECT_EQ(d.DBGrid1->currentIndex().row(), 0);
        const std::string sql = lastSql();
        // Clicking a title sends the statement again, so the search condition has to be repeated
        // in it. If it were lost, all five warehouses would come back.
        EXPECT_NE(sql.find("WHERE Upper(\"Descrição\") LIKE :valor"), std::string::npos);
        EXPECT_NE(sql.find("/* Clausula ORDER BY */\nORDER BY \"Descrição\""), std::string::npos);

        // A new search after the sort keeps the sort.
        typeSearch(d, "c");
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        ASSERT_EQ(d.cdsMain->rowCount(), 5);
        // The texts are compared as UTF-8 bytes, where "CD Campinas" comes before "Câmara Fria
        // Campinas" because the letter D has a lower byte than the accented letter.
        for (int row = 1; row < 5; ++row)
            EXPECT_LE(cell(d, row - 1, 1).toStdString(), cell(d, row, 1).toStdString());
        EXPECT_EQ(cell(d, 0, 1), "CD Campinas");
        EXPECT_NE(lastSql().find("ORDER BY \"Descrição\""), std::string::npos);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(result.asInteger(), 10);
}

// Texts that would change the statement if they were spliced into it.
const char* const kHostileTexts[] = {
    "d'água",
    "50%",
    "x' OR '1'='1",
    "') OR 1=1 --",
    "DROP TABLE kaldo_mat.almoxarifado",
    "\" OR \"\"=\"",
};

TEST_P(LookupDialogTest, SearchTextIsOnlyEverBound) {
    const db::Value result = openAndRun([this](TPesquisaGlobal& d) {
        // The option for identical case keeps the typed text as it is, so the bound value can be
        // compared with it letter for letter.
        QTest::mouseClick(d.RadioIdentico, Qt::LeftButton);
        for (const char* hostile : kHostileTexts) {
            SCOPED_TRACE(hostile);
            // Cleared for each text, so that exactly one statement must follow and it belongs to
            // this search.
            recorder_->clear();
            typeSearch(d, QString::fromUtf8(hostile));
            QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
            const auto sent = recorder_->statements();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].sql.find(hostile), std::string::npos);
            // The text is bound whole between the two percent signs: "50%" becomes "%50%%". Quotes
            // are neither doubled nor removed.
            EXPECT_EQ(sent[0].bind("valor"), db::Value::text(std::string("%") + hostile + "%"));
            EXPECT_EQ(d.cdsMain->rowCount(), 0);
            EXPECT_TRUE(d.isVisible());
        }
        EXPECT_TRUE(messages_.shown.empty());
        // Percent signs keep their wildcard meaning, and the table is still there.
        typeSearch(d, "%");
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        // The typed sign is bound as "%%%", which matches any description, so all five rows
        // return.
        EXPECT_EQ(d.cdsMain->rowCount(), 5);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(result.isNull());
}

struct CancelWay {
    const char* name;
    std::function<void(TPesquisaGlobal&)> act;
};

using LookupDialogCancelTest = testsupport::OnBackends<LookupDialogDatabase, std::tuple<testsupport::Backend, CancelWay>>;

TEST_P(LookupDialogCancelTest, ReturnsNull) {
    const db::Value result = openAndRun([this](TPesquisaGlobal& d) {
        // A row other than the first is chosen, so the null result comes from cancelling and not
        // from having no current row.
        d.DBGrid1->setCurrentIndex(d.cdsMain->index(2, 0));
        std::get<1>(GetParam()).act(d);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(result.isNull());
    // This reads the dialog after Open has returned. The object lives on for the next call, but
    // its rows do not.
    EXPECT_EQ(dialog_->cdsMain->rowCount(), 0);   // the result is closed with the dialog
}

INSTANTIATE_CASES_ON_BACKENDS(
    LookupDialogCancelTest,
    ::testing::Values(CancelWay{"CancelaButton", [](TPesquisaGlobal& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); }},
                      CancelWay{"EscapeInSearchText", [](TPesquisaGlobal& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
                      CancelWay{"EscapeInList", [](TPesquisaGlobal& d) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); }},
                      CancelWay{"CloseWindow", [](TPesquisaGlobal& d) { d.close(); }}));

TEST_P(LookupDialogTest, FailingSearchShowsTheErrorAndLeavesTheDialogUsable) {
    const db::Value result = openAndRun([this](TPesquisaGlobal& d) {
        // The failure is set inside the script because the opening statement also contains the
        // word WHERE, in its marker comment, and would have been hit first. It may strike only one
        // statement, since the second search below has to succeed.
        recorder_->failWhenContains("WHERE", "ORA-01722: invalid number");
        typeSearch(d, "abc");
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].kind, data::MessageKind::Error);
        EXPECT_EQ(messages_.shown[0].text, "ORA-01722: invalid number");
        // Nothing may be left of a wait cursor: an error has to restore the pointer just as a
        // successful search does.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.cdsMain->rowCount(), 0);

        // The same open dialog is used again after the error, and its single match ends it as
        // usual.
        typeSearch(d, "central");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(result.asInteger(), 1);
}

// A number column searched with the text typed, under each case option: the
// server compares the number's text (or the number, for "=").
struct NumericSearch {
    const char* name;
    // A pointer to a member names the radio button before any dialog exists, so it can stand in
    // the table of cases. The test applies it to the real dialog with d.*.
    QRadioButton* TPesquisaGlobal::*caseOption;
    const char* searchOperator;
    const char* typed;
    const char* condition;
    const char* bound;
};

using LookupNumericSearchTest =
    testsupport::OnBackends<LookupDialogDatabase, std::tuple<testsupport::Backend, NumericSearch>>;

TEST_P(LookupNumericSearchTest, FindsTheRowByItsCode) {
    const NumericSearch& c = std::get<1>(GetParam());
    const db::Value result = openAndRun([&c](TPesquisaGlobal& d) {
        QTest::mouseClick(d.*c.caseOption, Qt::LeftButton);
        d.ComboBox1->setCurrentIndex(0);   // "Código", a number
        // The operator is looked up by its visible text. A name not in the list would give index
        // -1 and clear the choice.
        d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QString::fromUtf8(c.searchOperator)));
        typeSearch(d, c.typed);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(result.asInteger(), 20);
    EXPECT_NE(lastSql().find(std::string("WHERE ") + c.condition + " :valor"), std::string::npos) << lastSql();
    EXPECT_EQ(recorder_->statements().back().bind("valor"), db::Value::text(c.bound));
    EXPECT_TRUE(messages_.shown.empty());
}

INSTANTIATE_CASES_ON_BACKENDS(
    LookupNumericSearchTest,
    ::testing::Values(
        NumericSearch{"UpperEqual", &TPesquisaGlobal::RadioMaiuscula, "=", " 20 ", "Upper(\"Código\") =", "20"},
        NumericSearch{"IdenticalContaining", &TPesquisaGlobal::RadioIdentico, "Contendo", "20", "\"Código\" LIKE",
                      "%20%"},
        NumericSearch{"LowerFinishing", &TPesquisaGlobal::RadioMinuscula, "Finalizado", "20",
                      "Lower(\"Código\") LIKE", "%20"}));

// Open is called directly, without a script: both errors come before the modal loop starts, so
// nothing would be there to run it.
TEST_P(LookupDialogTest, ErrorOfTheCallersStatementThrowsBeforeShowing) {
    EXPECT_THROW(dialog_->Open("select x from kaldo_mat.nao_existe", 1, 1, 3, pgWordSearch, ""), db::DbError);
    EXPECT_FALSE(dialog_->isVisible());
    // The statement has three columns and fields are counted from 1, so a result field of 4 is out
    // of range. That is reported as a wrong argument, not as a database error.
    EXPECT_THROW(dialog_->Open(kWarehouses, 4, 2, 3, pgWordSearch, ""), std::invalid_argument);
    EXPECT_FALSE(dialog_->isVisible());
}

TEST_P(LookupDialogTest, RowIdColumnIsHiddenAndNotSearchableButReturnable) {
    const char* sql = "select codigo_almoxarifado \"RowId\", nome \"Descrição\" from kaldo_mat.almoxarifado "
                      "where ativo = 1";
    const db::Value result = openAndRun(
        [](TPesquisaGlobal& d) {
            // The list counts columns from 0 and Open counts them from 1, so hidden column 0 is
            // the result field 1 passed below. Hiding it takes it out of the search choices but
            // not out of the result.
            EXPECT_TRUE(d.DBGrid1->isColumnHidden(0));
            EXPECT_FALSE(d.DBGrid1->isColumnHidden(1));
            ASSERT_EQ(d.ComboBox1->count(), 1);
            EXPECT_EQ(d.ComboBox1->currentText(), QString::fromUtf8("Descrição"));
            typeSearch(d, "ribeir");
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
        },
        pgWordSearch, sql, 1, 2);
    EXPECT_EQ(result.asInteger(), 20);
}

TEST_P(LookupDialogTest, InitialOrderFieldIsTrimmedAndApplied) {
    const db::Value result = openAndRun(
        [](TPesquisaGlobal& d) {
            EXPECT_EQ(cell(d, 0, 1), "CD Campinas");
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        pgWordSearch, kWarehouses, 1, 2, 3, "  Descrição ");
    EXPECT_EQ(result.asInteger(), 10);
    // The sort is already in the first statement, without the spaces around the name. It is added
    // outside the caller's statement, so it overrides the order by code given there.
    EXPECT_NE(recorder_->statements().front().sql.find("/* Clausula ORDER BY */\nORDER BY \"Descrição\""),
              std::string::npos);
}

TEST_P(LookupDialogTest, ListOnlyStyle) {
    const db::Value result = openAndRun(
        [this](TPesquisaGlobal& d) {
            EXPECT_FALSE(d.Panel1->isVisible());
            EXPECT_FALSE(d.B_Localiza->isVisible());
            EXPECT_FALSE(d.Pesquisar1->isEnabled());
            EXPECT_TRUE(d.DBGrid1->hasFocus());
            recorder_->clear();
            // F3 is the search shortcut. In this style it must do nothing, and the recorder,
            // cleared just before, shows that no statement is sent.
            QTest::keyClick(d.DBGrid1, Qt::Key_F3);
            EXPECT_TRUE(recorder_->statements().empty());
            // A double click on a row confirms it.
            const QRect third = d.DBGrid1->visualRect(d.cdsMain->index(2, 1));
            // The single click makes the third row current, as a user's first click would, and the
            // double click then confirms it.
            QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, third.center());
            QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, third.center());
        },
        pgSingle, kWarehouses, 3);
    EXPECT_EQ(result.asInteger(), 2);   // column 3 of the third row: the company of warehouse 10
}

TEST_P(LookupDialogTest, SearchTextAndCaseOptionCarryOverToTheNextCall) {
    // The first call only leaves its traces in the dialog. Its result is null and is not looked
    // at.
    openAndRun([](TPesquisaGlobal& d) {
        QTest::mouseClick(d.RadioMinuscula, Qt::LeftButton);
        typeSearch(d, "campinas");
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    const db::Value result = openAndRun([](TPesquisaGlobal& d) {
        EXPECT_EQ(d.Word_Search->text(), "campinas");
        // The kept text is selected, so a user can type over it or press Enter to search for it
        // again.
        EXPECT_EQ(d.Word_Search->selectedText(), "campinas");
        EXPECT_TRUE(d.RadioMinuscula->isChecked());
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        EXPECT_EQ(d.cdsMain->rowCount(), 5);   // a new call starts without a search
        // Enter runs the kept search, which leaves two warehouses, so the dialog stays open and OK
        // takes the first of them, code 10.
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(result.asInteger(), 10);
    EXPECT_NE(lastSql().find("Lower(\"Descrição\")"), std::string::npos);
}

// The dialog with rows, kept as an image beside the build for anyone to look at.
TEST_P(LookupDialogTest, ScreenshotWithRows) {
    const QString path = testsupport::artifactPath(QStringLiteral("lookup_dialog.png"));
    // An image from an earlier run is removed first, so the file read at the end can only be the
    // one saved by this run.
    QFile::remove(path);
    QImage shot;
    openAndRun([&](TPesquisaGlobal& d) {
        typeSearch(d, "a");
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        // The picture is taken inside the script, while the dialog is open with its rows, because
        // they are dropped when it ends.
        shot = d.grab().toImage();
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    ASSERT_FALSE(shot.isNull());
    // On a screen with scaling the image has more pixels than the dialog has units: at a ratio of
    // 2, a width of 400 gives 800 pixels.
    EXPECT_EQ(shot.size(), dialog_->size() * shot.devicePixelRatio());
    ASSERT_TRUE(shot.save(path));
    EXPECT_FALSE(QImage(path).isNull());
}

// ---------------------------------------------------------------- without a database

TEST(LookupDialogLayoutTest, CommandsMenusAndShortcuts) {
    testsupport::ScriptedMessages messages;
    // No connection is needed here, because Open is never called and only the controls themselves
    // are looked at.
    common::TF_PesquisaGlobalXE d(nullptr, &messages);
    EXPECT_EQ(d.windowTitle(), "Pesquisa ");
    EXPECT_EQ(d.B_OK->text(), "&OK");
    EXPECT_EQ(d.B_Cancela->text(), "&Cancela");
    EXPECT_EQ(d.B_Localiza->text(), "&Localizar");
    EXPECT_EQ(d.B_Localiza->toolTip(), "Localiza um registro");
    EXPECT_FALSE(d.B_Localiza->isEnabled());
    QTest::keyClicks(d.Word_Search, "x");
    // The search button follows the text: one letter enables it and deleting that letter disables
    // it again.
    EXPECT_TRUE(d.B_Localiza->isEnabled());
    QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
    EXPECT_FALSE(d.B_Localiza->isEnabled());

    QStringList operators;
    for (int i = 0; i < d.ComboBox2->count(); ++i)
        operators << d.ComboBox2->itemText(i);
    // The order counts as well as the texts, since callers choose the starting operator by
    // position. The third entry, "Contendo", is the 3 passed to Open in the tests above.
    EXPECT_EQ(operators, QStringList({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(d.RadioMaiuscula->text(), QString::fromUtf8("&Maiúsculas"));
    EXPECT_EQ(d.RadioMinuscula->text(), QString::fromUtf8("Mi&núsculas"));
    EXPECT_EQ(d.RadioIdentico->text(), QString::fromUtf8("&Idêntico"));
    EXPECT_TRUE(d.RadioMaiuscula->isChecked());

    struct Item { const char* name; const char* caption; const char* shortcut; };
    // The entry without a name stands for a separator, and the loop checks nothing else about it.
    const Item popup1[] = {{"Pesquisar1", "&Localizar", "F3"}, {nullptr, nullptr, nullptr},
                           {"OK1", "OK", "Return"}, {"Cancela1", "Cancela", "Esc"}};
    const QList<QAction*> actions = d.PopupMenu1->actions();
    ASSERT_EQ(actions.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (!popup1[i].name) {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(actions[i]->objectName(), popup1[i].name);
        EXPECT_EQ(actions[i]->text(), popup1[i].caption);
        EXPECT_EQ(actions[i]->shortcut().toString(QKeySequence::PortableText), popup1[i].shortcut);
    }
    ASSERT_EQ(d.PopupMenu2->actions().size(), 1);
    EXPECT_EQ(d.Localizar1->text(), "Localizar");
    // Return is also the shortcut of OK1 in the other menu, so the same key searches from the text
    // box and confirms from the list.
    EXPECT_EQ(d.Localizar1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(d.DBGrid1->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(d.Word_Search->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(LookupDialogLayoutTest, SharedInstancesLiveFromCreateToDestroy) {
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    common::CreateLookupDialogs(connection, messages);
    ASSERT_NE(common::F_PesquisaGlobal7, nullptr);
    ASSERT_NE(common::F_PesquisaGlobalXE, nullptr);
    // The two dialogs have different types, so their addresses are compared through the common
    // base QObject.
    EXPECT_NE(static_cast<QObject*>(common::F_PesquisaGlobal7), static_cast<QObject*>(common::F_PesquisaGlobalXE));
    auto* first = common::F_PesquisaGlobal7;
    // A second call must keep the dialogs that exist. Replacing them would leave pointers taken
    // earlier, such as first, pointing to a deleted object.
    common::CreateLookupDialogs(connection, messages);
    EXPECT_EQ(common::F_PesquisaGlobal7, first);
    common::DestroyLookupDialogs();
    // Both shared pointers are set back to null, so code that tests them can tell that the dialogs
    // are gone.
    EXPECT_EQ(common::F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(common::F_PesquisaGlobalXE, nullptr);
}

}  // namespace
