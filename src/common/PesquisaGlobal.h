#pragma once
// The lookup dialog: lets the user pick one row of any SELECT a caller hands
// it and returns one column of that row. The whole result shows in a
// read-only list; a search on one column narrows it (the value always bound,
// the column always a quoted identifier), a click on a title sorts it.
//
// One implementation, TPesquisaGlobal, serves the two dialog classes
// TF_PesquisaGlobalXE and TF_PesquisaGlobal7; each has one shared instance,
// created at module start and destroyed at module exit, reused by every call.
// Between calls an instance keeps only its controls' state (search text,
// case option, B_Localiza's enabled state).
#include "common/LookupQuery.h"
#include "common/LookupResultModel.h"
#include "data/Messages.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace common {

enum pgStyle {
    pgSingle,       // the list only
    pgWordSearch,   // the list with the search panel
};

class TPesquisaGlobal : public QDialog {
    Q_OBJECT

public:
    // Statements run on `connection`; errors of a search or a sort are shown
    // through `messages`. Either may be given later with the setters.
    explicit TPesquisaGlobal(db::Connection* connection = nullptr, data::Messages* messages = nullptr,
                             QWidget* parent = nullptr);


    // Shows the rows of `SQL` modally and returns column `ResultField`
    // (1-based) of the row current when the user confirms; null when the
    // user cancels or closes the window, or confirms an empty list.
    // `DefaultField` (1-based among all result columns, a ROWID column
    // counted) and `DefaultOperator` (1-based in the operator list) preset
    // the search with pgWordSearch; `OrderField`, when not empty, names the
    // column of the initial ordering. An error of the statement, or a
    // `ResultField` outside its columns, throws before the dialog shows.
    db::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                   const std::string& OrderField);

    // How a search ended.
    enum class SearchOutcome {
        Closed,        // exactly one row: confirmed and closed
        SeveralRows,   // the first row made current
        NoRows,        // the list is empty
        Failed,        // the error was shown; the list is empty
    };
    // The search command (B_Localiza, Pesquisar1 and, with the focus move
    // after it, Enter in the search text).
    SearchOutcome B_LocalizaClick();
    // Sorts by the column at 0-based `column`, keeping the search.
    void DBGrid1TitleClick(int column);
    void B_OKClick();
    void B_CancelaClick();

    const LookupQuery& query() const { return query_; }

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;   // search column
    QComboBox* ComboBox2 = nullptr;   // operator
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    LookupResultModel* cdsMain = nullptr;

    QMenu* PopupMenu1 = nullptr;   // the dialog's and the list's context menu
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;   // the search text's context menu
    QAction* Localizar1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    // Closes the list, runs the whole statement, fills the list, hides the
    // ROWID columns and makes the first row current. Throws on error (the
    // list then stays empty).
    void readResult();
    // readResult() for a search or a sort, under the wait cursor: an error
    // is shown and false returned; the cursor is restored before the
    // message shows.
    bool readResultShowingErrors();
    void fillFieldList(int defaultField);
    void searchFromText();
    CaseOption caseOption() const;
    db::Connection& connection();

    db::Connection* connection_;
    data::Messages* messages_;
    LookupQuery query_;
    int resultField_ = 1;
    db::Value result_;
    QWidget* firstFocus_ = nullptr;
};

class TF_PesquisaGlobalXE : public TPesquisaGlobal {
    Q_OBJECT
public:
    using TPesquisaGlobal::TPesquisaGlobal;
};

class TF_PesquisaGlobal7 : public TPesquisaGlobal {
    Q_OBJECT
public:
    using TPesquisaGlobal::TPesquisaGlobal;
};

// The shared instances; null before CreateLookupDialogs and after
// DestroyLookupDialogs. The pricing screen uses F_PesquisaGlobal7.
extern TF_PesquisaGlobalXE* F_PesquisaGlobalXE;
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;

// Module start-up: creates both instances on the main connection (once; a
// second call changes nothing). Needs the application object.
void CreateLookupDialogs(db::Connection& connection, data::Messages& messages);
// Module exit: destroys both.
void DestroyLookupDialogs();

}  // namespace common
