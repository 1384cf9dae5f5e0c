// The worksheet store: its fields, append by column name, locate, edit and
// post with the before-post hook, and the grid model over it.
#include "calc_RowBuilder.h"

#include "platform/db/Statement.h"
#include "platform/text/Numbers.h"
#include "pricing/PricingContext.h"
#include "pricing/worksheet/WorksheetModel.h"
#include "support/CannedDriver.h"
#include "support/LocaleGuard.h"
#include "support/ScriptedMessages.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace pricing;
using testpricing::addRow;
using testpricing::num;
using WF = WorksheetField;

// Pins the order, names and flags of the fields. Rows are arrays indexed by index(field), so
// position i must hold the field whose index is i; adding or moving a field means changing the
// list here too.
TEST(WorksheetFields, OrderNamesAndEditableFields) {
    const char* expected[] = {
        "SELECIONA", "CODIGO_EMPRESA", "CODIGO_FAMILIA", "DESCRICAO_FAMILIA", "CODIGO_LINHA", "DESCRICAO_LINHA",
        "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "CODIGO_UNIDADE_MEDIDA", "SEQUENCIAL_PRODUTO", "CODIGO_MATERIAL",
        "ESTOQUE", "VOLUME", "TRANSITO", "TOTAL", "CUSTO_MEDIO_PONDERADO", "ULTIMA_ENTRADA",
        "QUANTIDADE_SOLICITACAO", "QUANTIDADE_PENDENTE", "ULTIMA_COMPRA", "COMPRAS", "QTDE_VENDIDA", "MEDIA_QTDE",
        "MEDIA_VALOR", "SEMANA_1", "SEMANA_2", "SEMANA_3", "VALOR_REFERENCIA", "BASE_CALCULO", "MARGEM",
        "CALCULADO", "AJUSTADO", "GRUPO_PRODUTO", "SEQUENCIAL_ITEM_PRECO", "PRECO_ANTERIOR", "MARGEM_AJUSTADA",
        "MARGEM_ATUAL", "SITUACAO"};
    // This has to be an ASSERT: the loop reads expected[i] up to kWorksheetFieldCount and would
    // run past the end of a shorter list.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(kWorksheetFieldCount));
    for (int i = 0; i < kWorksheetFieldCount; ++i) {
        const FieldDef& d = worksheetFields()[static_cast<size_t>(i)];
        EXPECT_EQ(d.name, expected[i]);
        EXPECT_EQ(index(d.field), i);
        EXPECT_EQ(d.editable, d.field == WF::SELECIONA || d.field == WF::MARGEM || d.field == WF::AJUSTADO) << d.name;
    }
    // Lookup ignores case, which lets a query spell its columns either way; an unknown name gives
    // an empty optional.
    EXPECT_EQ(fieldByName("sequencial_item_preco"), WF::SEQUENCIAL_ITEM_PRECO);
    EXPECT_FALSE(fieldByName("BASE2").has_value());
    EXPECT_EQ(fieldDef(WF::SITUACAO).visibility, ColumnVisibility::UserShowable);
    EXPECT_EQ(fieldDef(WF::QUANTIDADE_PENDENTE).visibility, ColumnVisibility::NoColumn);
}

// Feeds two rows through a statement whose columns are in a different order from the fields.
// Matching by position would put the 1 of "base2" into SELECIONA, the first field, instead of
// dropping it.
TEST(Worksheet, AppendsByColumnNameAndDropsUnknownColumns) {
    testsupport::CannedResult result;
    // Out of order, lower case, with the three columns that have no field.
    for (const char* name : {"base2", "Sequencial_Item_Preco", "DESCRICAO_PRODUTO", "FORMA_ESTOQUE_COMERCIAL",
                             "VALOR_REFERENCIA", "VALOR_REFERENCIA2", "SELECIONA"}) {
        const bool isText = std::string(name) == "DESCRICAO_PRODUTO" || std::string(name) == "FORMA_ESTOQUE_COMERCIAL";
        result.columns.push_back({name, isText ? db::FieldType::Text : db::FieldType::Double, 0, 0});
    }
    // The values follow the column list above: base2 is 1, the key is 501, and 12.345678 belongs
    // to VALOR_REFERENCIA, with the 9 of VALOR_REFERENCIA2 next to it to be dropped.
    result.rows.push_back({num(1), num(501), db::Value::text("Queijo Prato"), db::Value::text("S"), num(12.345678),
                           num(9), num(0)});
    // The second row tries the limits: a text of 300 characters for a field of 250, and a null
    // number.
    result.rows.push_back({num(2), num(502), db::Value::text(std::string(300, 'x')), db::Value::text("F"), db::Value(),
                           num(9), num(0)});
    db::Connection connection;
    testsupport::openCanned(connection, "CannedAppend", result);
    db::Statement q(connection);
    // The canned result answers whatever the text says, so it need not be valid SQL.
    q.setText("SELECT anything");
    q.open();

    Worksheet w;
    w.appendFrom(q);
    ASSERT_EQ(w.rowCount(), 2);
    // Appending to an empty worksheet leaves the first row current, not the last one added.
    EXPECT_EQ(w.currentRow(), 0);
    EXPECT_EQ(w.asFloat(0, WF::SEQUENCIAL_ITEM_PRECO), 501);
    EXPECT_EQ(w.text(0, WF::DESCRICAO_PRODUTO), "Queijo Prato");
    // The fifth decimal rounds the value up: 12.345678 becomes 12.3457, where cutting it off would
    // give 12.3456.
    EXPECT_EQ(w.asFloat(0, WF::VALOR_REFERENCIA), 12.3457);           // a fixed-point field keeps 4 decimals
    EXPECT_EQ(w.text(1, WF::DESCRICAO_PRODUTO).size(), 250u);          // text(250)
    EXPECT_TRUE(w.isNull(1, WF::VALOR_REFERENCIA));
    EXPECT_TRUE(w.isNull(0, WF::CODIGO_PRODUTO));                      // no column for it
    EXPECT_EQ(w.findRow(502), 1);
    EXPECT_EQ(w.findRow(999), -1);

    w.empty();
    EXPECT_TRUE(w.isEmpty());
    EXPECT_EQ(w.currentRow(), -1);
    // Emptying must also forget the keys, or a lookup would return a row that is gone.
    EXPECT_EQ(w.findRow(501), -1);
    db::overrideDriver("CannedAppend", nullptr);
}

// Stored texts are cut by characters, not bytes, and an empty text is stored as null.
TEST(Worksheet, TextFieldsKeepTheirLengthInCharacters) {
    Worksheet w;
    addRow(w, 1, {{WF::SITUACAO, db::Value::text("Desbloqueado")},
                  {WF::CODIGO_UNIDADE_MEDIDA, db::Value::text("ÇÃOX")},
                  {WF::DESCRICAO_LINHA, db::Value::text("")}});
    EXPECT_EQ(w.text(0, WF::SITUACAO), "Desbloqueado");
    // The unit keeps three characters. In UTF-8 these take five bytes, as the first two need two
    // each, so a cut after three bytes would split the second letter.
    EXPECT_EQ(w.text(0, WF::CODIGO_UNIDADE_MEDIDA), "ÇÃO");
    EXPECT_TRUE(w.isNull(0, WF::DESCRICAO_LINHA));
}

// Follows one row through a cancelled and a posted edit. The hook counter tells which steps run
// the before-post rule: appending and cancelling do not, posting does.
TEST(Worksheet, LocateEditPostAndCancel) {
    Worksheet w;
    int hookRuns = 0;
    w.setBeforePost([&] {
        ++hookRuns;
        // The hook sees and may change the pending values.
        w.setFloat(WF::CALCULADO, w.asFloat(WF::MARGEM) * 2);
    });
    for (int k = 10; k <= 12; ++k)
        addRow(w, k, {{WF::MARGEM, num(k)}});

    ASSERT_TRUE(w.locate(12));
    EXPECT_EQ(w.currentRow(), 2);
    // A failed locate leaves the current row where it was, so callers must check the result before
    // they edit.
    EXPECT_FALSE(w.locate(99));
    EXPECT_EQ(w.currentRow(), 2);

    w.edit();
    w.setFloat(WF::MARGEM, 7);
    EXPECT_EQ(w.asFloat(2, WF::MARGEM), 7);   // pending values read through
    // Cancel drops the pending 7 and the stored 12 shows again.
    w.cancel();
    EXPECT_EQ(w.asFloat(2, WF::MARGEM), 12);
    EXPECT_EQ(hookRuns, 0);

    w.edit();
    w.setFloat(WF::MARGEM, 7);
    w.setCurrentRow(0);                        // moving posts the pending edit
    EXPECT_EQ(hookRuns, 1);
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(w.asFloat(2, WF::MARGEM), 7);
    // The hook saw the pending margin of 7, not the stored 12, and its own change was stored with
    // it: 7 * 2 = 14.
    EXPECT_EQ(w.asFloat(2, WF::CALCULADO), 14);

    EXPECT_THROW(w.setFloat(WF::MARGEM, 1), std::exception);   // not in edit
}

// An exception from the hook passes through post() to the caller, and the stored row keeps its old
// values.
TEST(Worksheet, FailingBeforePostStoresNothing) {
    Worksheet w;
    addRow(w, 1, {{WF::MARGEM, num(3)}});
    w.setBeforePost([] { throw std::runtime_error("recalculation failed"); });
    w.edit();
    w.setFloat(WF::MARGEM, 9);
    EXPECT_THROW(w.post(), std::runtime_error);
    // The failed post leaves the row in edit with its pending values, so the caller has to correct
    // and post again or cancel.
    EXPECT_TRUE(w.editing());
    w.cancel();
    EXPECT_EQ(w.asFloat(0, WF::MARGEM), 3);
}

// The model keeps no edit of its own: setData writes to the worksheet in the context, and the
// worksheet's rules decide when a value is stored.
TEST(WorksheetModel, PassesTheModelTesterAndEditsThroughTheWorksheet) {
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    PricingContext ctx(connection, messages);
    WorksheetModel model(ctx);
    // Attached while the model is still empty, so that the rows appended below and the final
    // emptying are checked as well. In Fatal mode a broken model contract ends the program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    for (int k = 1; k <= 3; ++k)
        addRow(ctx.MemPlanilha, k, {{WF::ESTOQUE, num(1234.5)}, {WF::BASE_CALCULO, num(10)}, {WF::MARGEM, num(10)},
                                    {WF::CALCULADO, num(11)}, {WF::AJUSTADO, num(11)},
                                    {WF::MARGEM_ATUAL, num(10)}, {WF::DESCRICAO_PRODUTO, db::Value::text("Arroz")}});
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), kWorksheetFieldCount);
    EXPECT_EQ(model.headerData(WorksheetModel::columnOf(WF::TRANSITO), Qt::Horizontal).toString(), "Trânsito");

    const auto cell = [&](int row, WF f) { return model.index(row, WorksheetModel::columnOf(f)); };
    {
        // The guard is limited to this block, so the Brazilian separators apply to this one check.
        testsupport::LocaleGuard locale(text::FormatSettings::brazilian());
        EXPECT_EQ(model.data(cell(0, WF::ESTOQUE)).toString().toStdString(), "1.234,500")
            << "three decimals, grouped, in the locale";
    }
    EXPECT_TRUE(model.flags(cell(0, WF::MARGEM)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(cell(0, WF::CALCULADO)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(cell(0, WF::SELECIONA)) & Qt::ItemIsUserCheckable);

    // The check box is posted at once.
    ASSERT_TRUE(model.setData(cell(1, WF::SELECIONA), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(ctx.MemPlanilha.editing());
    EXPECT_EQ(ctx.MemPlanilha.asFloat(1, WF::SELECIONA), 1);
    // Ticking a row does not count as a change to the prices, whereas an edit of "Ajustado" sets
    // the flag at once, before it is posted.
    EXPECT_FALSE(ctx.state.Alteracao);

    // "Ajustado" stays in edit until the row is left; then the before-post rule runs.
    ASSERT_TRUE(model.setData(cell(2, WF::AJUSTADO), 12.5));
    EXPECT_TRUE(ctx.MemPlanilha.editing());
    EXPECT_TRUE(ctx.state.Alteracao);
    ctx.MemPlanilha.setCurrentRow(0);
    // The adjusted margin comes from the new price over the base: (12.5 / 10 - 1) * 100 = 25.
    EXPECT_EQ(ctx.MemPlanilha.asFloat(2, WF::MARGEM_AJUSTADA), 25);
    // A field that is not editable is refused by setData itself, not just by its flags.
    EXPECT_FALSE(model.setData(cell(0, WF::CALCULADO), 3.0));

    ctx.MemPlanilha.empty();
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
