// The decisions of writing one child-table product, row by row, without a
// database: which writes, in which order, with which SITUACAO and binds.
#include "pricing/children/ChildItemDecision.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pricing::children;
using db::Value;
using K = ChildWriteKind;

namespace {

// Runs decideChildItem on rows built in memory and inspects the list of writes it returns. Three
// builders supply the starting rows, for a product in both tables, only in the child or only in
// the base, and cases alter single fields of them. One table of cases compares the kinds of write
// and their order, and the later tests look up one write and check its statement and bound values.
// The outcome depends on the row, the new price, the company switches and the adjustment header
// already open.
constexpr double kTable = 501;

// A product present in both tables: child price 10, base price 8, the child
// item's attributes equal to the base item's.
ChildItemRow bothTables() {
    // Fields without the I_ prefix hold the base item's attributes, and the I_ fields those of the
    // item being written. PRECO is the child's current price and PRECO_BASE the base table's.
    ChildItemRow r;
    r.NUMERO_TABELA = Value::number(21);
    r.TIPO_PRECO = Value::text("CO");
    r.SEQUENCIAL_TABELA_PRECO = Value::number(kTable);
    r.PERCENTUAL_MARGEM = Value::number(20);
    r.SEQUENCIAL_ITEM_PRECO = Value::number(9001);
    r.SEQUENCIAL_PRODUTO = Value::number(77);
    r.CODIGO_PRODUTO = Value::number(1077);
    r.DESC_PRODUTO = Value::text("ARROZ TIPO 1 5KG");
    r.PRECO = Value::number(10);
    r.PRECO_BASE = Value::number(8);
    r.NAO_TEM_BASE = Value::integer(0);
    r.NOVO_PRODUTO = Value::integer(0);
    r.PERMITE_DESCONTO = Value::integer(1);
    r.VENDA_LIBERADA = Value::integer(1);
    r.PERMITE_ALTERAR_PRECO = Value::integer(0);
    r.SOB_CONSULTA = Value::integer(0);
    r.FORMA_APURACAO = Value::integer(1);
    r.FATOR_APURACAO = Value::number(1.5);
    r.DESCONTO = Value::number(3);
    // These copies must follow the assignments above. They make both sides equal, so a case that
    // changes one I_ field creates exactly one difference and any update at an unchanged price
    // comes from it.
    r.I_PERMITE_DESCONTO = r.PERMITE_DESCONTO;
    r.I_VENDA_LIBERADA = r.VENDA_LIBERADA;
    r.I_PERMITE_ALTERAR_PRECO = r.PERMITE_ALTERAR_PRECO;
    r.I_SOB_CONSULTA = r.SOB_CONSULTA;
    r.I_FORMA_APURACAO = r.FORMA_APURACAO;
    r.I_FATOR_APURACAO = r.FATOR_APURACAO;
    r.I_PRECO = r.PRECO;
    return r;
}

// Only in the child table: the child's own item on both sides, base price 0.
ChildItemRow onlyInChild() {
    ChildItemRow r = bothTables();
    // The price of 0 and the flag go together here; a zero base price without the flag is a
    // separate case, where the change is recorded but the item is not updated.
    r.PRECO_BASE = Value::number(0);
    r.NAO_TEM_BASE = Value::integer(1);
    return r;
}

// Only in the base table: no child price, the base item joined.
ChildItemRow onlyInBase() {
    ChildItemRow r = bothTables();
    // A null price, not zero, stands for the child having none. I_PRECO then carries the joined
    // base item's price.
    r.PRECO = Value();
    r.I_PRECO = Value::number(8);
    r.NOVO_PRODUTO = Value::integer(1);
    return r;
}

CompanySwitches switches(bool insere, bool exclui, bool attributes = true) {
    CompanySwitches s;
    const Value on = Value::integer(1), off = Value::integer(0);
    // The five attribute switches move together, so a case can put all attributes under the base's
    // control or leave all of them to the child.
    s.INSERE_PRODUTO_BASE = insere ? on : off;
    s.EXCLUI_PRODUTO_BASE = exclui ? on : off;
    s.PERMITE_DESCONTO = s.VENDA_LIBERADA = s.PERMITE_ALTERAR_PRECO_VENDA = s.SOBCONSULTA =
        s.FORMA_APURACAO_VOLUME_VENDIDO = attributes ? on : off;
    return s;
}

// An adjustment header already open for the row's table.
const AdjustmentState kOpen{kTable, 3001};

// The row is a function rather than a value, so each case builds its own and can alter it in a
// lambda without affecting the others.
struct DecisionCase {
    const char* name;
    std::function<ChildItemRow()> row;
    double valor;
    CompanySwitches switches;
    AdjustmentState state;
    std::vector<K> expected;
    int situacao;   // SITUACAO of the adjustment item, -1 when none
};

class ChildItemDecisionTest : public testing::TestWithParam<DecisionCase> {};

TEST_P(ChildItemDecisionTest, WritesInOrder) {
    const DecisionCase& c = GetParam();
    const auto writes = decideChildItem(c.row(), c.valor, c.switches, "", c.state);
    std::vector<K> kinds;
    int situacao = -1;
    for (const auto& w : writes) {
        kinds.push_back(w.kind);
        // The value is read by position, which requires SITUACAO to be the last bind of an
        // adjustment item. A bind appended after it would be taken for the situation. Without such
        // an item the initial -1 remains.
        if (w.kind == K::AdjustmentItem)
            situacao = static_cast<int>(w.binds.back().second.asInteger());
    }
    EXPECT_EQ(kinds, c.expected);
    EXPECT_EQ(situacao, c.situacao);
}

// Prices are compared after rounding to five decimals: 10.000004 becomes 10 and equals the child's
// price, so nothing is written, while 12 records and updates. A header is opened when the state
// names another table, even if no item follows. When the state has the right table but header 0,
// the adjustment item is left out and the update still happens. SITUACAO is 0 for a changed price,
// 1 for a product only in the child and 2 for an inserted one; a new product that the switch keeps
// out is recorded with 0.
const DecisionCase kCases[] = {
    {"FirstRowOfTableOpensHeader", bothTables, 12, switches(true, true), {0, 0},
     {K::AdjustmentHeader, K::AdjustmentItem, K::UpdateItem}, 0},
    {"HeaderOfAnotherTableOpensNewOne", bothTables, 12, switches(true, true), {777, 3001},
     {K::AdjustmentHeader, K::AdjustmentItem, K::UpdateItem}, 0},
    {"PriceChangedUpdatesAndRecords", bothTables, 12, switches(true, true), kOpen,
     {K::AdjustmentItem, K::UpdateItem}, 0},
    {"NothingChangesWritesNothing", bothTables, 10.000004, switches(true, true), kOpen, {}, -1},
    {"NothingChangesStillOpensHeader", bothTables, 10, switches(true, true), {0, 0}, {K::AdjustmentHeader}, -1},
    {"NoOpenAdjustmentSkipsItemOnly", bothTables, 12, switches(true, true), {kTable, 0}, {K::UpdateItem}, -1},
    {"ZeroPriceRecordsButWritesNoItem", bothTables, 0, switches(true, true), kOpen, {K::AdjustmentItem}, 0},
    {"OnlyInChildRecordedAndDeleted", onlyInChild, 4, switches(true, true), kOpen,
     {K::AdjustmentItem, K::DeleteItem}, 1},
    {"OnlyInChildKeptWithoutExclusion", onlyInChild, 4, switches(true, false), kOpen, {K::AdjustmentItem}, 1},
    {"OnlyInChildAtZeroDeletedUnrecorded",
     [] { auto r = onlyInChild(); r.PRECO = Value::number(0); return r; }, 0, switches(true, true), kOpen,
     {K::DeleteItem}, -1},
    {"NewProductInserted", onlyInBase, 9.6, switches(true, true), kOpen, {K::AdjustmentItem, K::InsertItem}, 2},
    {"NewProductNotInsertedWithoutSwitch", onlyInBase, 9.6, switches(false, true), kOpen, {K::AdjustmentItem}, 0},
    {"NewProductAtZeroNeitherRecordedNorInserted", onlyInBase, 0, switches(true, true), kOpen, {}, -1},
    {"ZeroBasePriceIsNotUpdated",
     [] { auto r = bothTables(); r.PRECO_BASE = Value::number(0); return r; }, 12, switches(true, true), kOpen,
     {K::AdjustmentItem}, 0},
    // 1/64 = 0.015625 is an exact tie at five decimals: to even gives 1562.
    {"FiveDecimalTieGoesToEven",
     [] { auto r = bothTables(); r.PRECO = r.I_PRECO = Value::number(0.01562); return r; }, 0.015625,
     switches(true, true), kOpen, {}, -1},
    // 3/64 = 0.046875 ties up to 4688, so 0.04687 differs.
    {"FiveDecimalTieUpDiffers",
     [] { auto r = bothTables(); r.PRECO = r.I_PRECO = Value::number(0.04687); return r; }, 0.046875,
     switches(true, true), kOpen, {K::AdjustmentItem, K::UpdateItem}, 0},
    {"AttributeOffAndDifferentUpdatesAtSamePrice",
     [] { auto r = bothTables(); r.I_PERMITE_DESCONTO = Value::integer(0); return r; }, 10,
     switches(true, true, false), kOpen, {K::UpdateItem}, -1},
    {"AttributeOnTakesBaseValueAtSamePrice",
     [] { auto r = bothTables(); r.I_SOB_CONSULTA = Value::integer(1); return r; }, 10, switches(true, true, true),
     kOpen, {}, -1},
    {"NullAttributeOfChildDiffersFromBase",
     [] { auto r = bothTables(); r.I_VENDA_LIBERADA = Value(); return r; }, 10, switches(true, true, false), kOpen,
     {K::UpdateItem}, -1},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ChildItemDecisionTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns the first write of that kind as a reference into the vector. The caller must keep the
// vector in a local variable; passing a temporary would leave the reference dangling.
const ChildWrite& only(const std::vector<ChildWrite>& writes, K kind) {
    for (const auto& w : writes)
        if (w.kind == kind)
            return w;
    // Throwing ends the calling test as failed, since there is no write to return.
    throw std::runtime_error("write not decided");
}

Value bind(const ChildWrite& w, const std::string& name) {
    for (const auto& [n, v] : w.binds)
        if (n == name)
            return v;
    // A marker text rather than a null Value, so a missing bind can be told from one deliberately
    // bound to null. Names are matched with their case: the update binds its key in lower case,
    // the delete in upper case.
    return Value::text("<unbound>");
}

TEST(ChildItemDecision, AdjustmentItemBindsPrices) {
    const auto writes = decideChildItem(bothTables(), 12.345678, switches(true, true), "", kOpen);
    const ChildWrite& item = only(writes, K::AdjustmentItem);
    EXPECT_EQ(item.statement, ChildStatement::Q_InsertItemAjuste);
    EXPECT_EQ(bind(item, "SEQUENCIAL_PRODUTO"), Value::number(77));
    EXPECT_EQ(bind(item, "PRECO_ANTERIOR"), Value::number(10));
    EXPECT_EQ(bind(item, "PRECO_BASE"), Value::number(8));
    // Rounding serves the comparison only; the price is bound with all its decimals.
    EXPECT_EQ(bind(item, "PRECO_CALCULADO"), Value::number(12.345678));
    EXPECT_EQ(bind(item, "SITUACAO"), Value::integer(0));
    EXPECT_EQ(bind(item, "ID_AJUSTE_PRECO"), Value::text("<unbound>"));   // the sink's
}

// The row keeps NOVO_PRODUTO at 1, and a filled-in child price does not turn it into a change of
// an existing item: the previous price is bound as 0 and SITUACAO stays 2.
TEST(ChildItemDecision, NewProductRecordedWithZeroPreviousPrice) {
    auto row = onlyInBase();
    row.PRECO = Value::number(5);   // whatever the row says, an insertion starts from 0
    const auto writes = decideChildItem(row, 9.6, switches(true, true), "", kOpen);
    const ChildWrite& item = only(writes, K::AdjustmentItem);
    EXPECT_EQ(bind(item, "PRECO_ANTERIOR"), Value::number(0));
    EXPECT_EQ(bind(item, "SITUACAO"), Value::integer(2));
}

TEST(ChildItemDecision, UpdateBindsBaseOrOwnAttributesBySwitch) {
    // Each attribute is given a value different from the base's, for example factor 4 against 1.5,
    // so a bind taken from the wrong side cannot pass. The price goes from 10 to 12, which
    // guarantees an update with the switches on as well as off.
    auto row = bothTables();
    row.I_PERMITE_DESCONTO = Value::integer(0);
    row.I_VENDA_LIBERADA = Value::integer(0);
    row.I_PERMITE_ALTERAR_PRECO = Value::integer(1);
    row.I_SOB_CONSULTA = Value::integer(1);
    row.I_FORMA_APURACAO = Value::integer(2);
    row.I_FATOR_APURACAO = Value::number(4);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "switches on" : "switches off");
        const auto writes = decideChildItem(row, 12, switches(true, true, on), "", kOpen);
        const ChildWrite& u = only(writes, K::UpdateItem);
        EXPECT_EQ(bind(u, "sequencial_item_preco"), Value::number(9001));
        EXPECT_EQ(bind(u, "PRECO"), Value::number(12));
        EXPECT_EQ(bind(u, "PERMITE_DESCONTO"), on ? row.PERMITE_DESCONTO : row.I_PERMITE_DESCONTO);
        EXPECT_EQ(bind(u, "VENDA_LIBERADA"), on ? row.VENDA_LIBERADA : row.I_VENDA_LIBERADA);
        EXPECT_EQ(bind(u, "PERMITE_ALTERAR_PRECO"), on ? row.PERMITE_ALTERAR_PRECO : row.I_PERMITE_ALTERAR_PRECO);
        EXPECT_EQ(bind(u, "SOB_CONSULTA"), on ? row.SOB_CONSULTA : row.I_SOB_CONSULTA);
        EXPECT_EQ(bind(u, "FORMA_APURACAO"), on ? row.FORMA_APURACAO : row.I_FORMA_APURACAO);
        EXPECT_EQ(bind(u, "FATOR_APURACAO"), on ? row.FATOR_APURACAO : row.I_FATOR_APURACAO);
        // The switch itself is bound here as 1 or 0, apart from the form and factor that it
        // selects.
        EXPECT_EQ(bind(u, "FORMA_APURACAO_VOLUME_VENDIDO"), Value::integer(on ? 1 : 0));
    }
}

// The switch is on, yet the base's form 3 is not taken over and the item keeps its own 2. In the
// test above, form 1 of the base was accepted.
TEST(ChildItemDecision, ApuracaoOfBaseOnlyForKnownForms) {
    auto row = bothTables();
    row.FORMA_APURACAO = Value::integer(3);
    row.I_FORMA_APURACAO = Value::integer(2);
    const auto writes = decideChildItem(row, 12, switches(true, true), "", kOpen);
    EXPECT_EQ(bind(only(writes, K::UpdateItem), "FORMA_APURACAO"), Value::integer(2));
}

// The source discount of 3 is inherited when the child's type equals the reference type and is CO
// or UN. Equal types are not enough, as VA with VA gives 0, and neither is a pair of accepted but
// different types, as CO with UN.
TEST(ChildItemDecision, InsertedDiscountFollowsPriceTypes) {
    struct Case {
        const char* child;
        const char* reference;
        bool inherits;
    } cases[] = {{"CO", "CO", true}, {"UN", "UN", true}, {"CO", "UN", false},
                 {"VA", "VA", false}, {"CO", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " / " + c.reference);
        auto row = onlyInBase();
        row.TIPO_PRECO = Value::text(c.child);
        const auto writes = decideChildItem(row, 9.6, switches(true, true), c.reference, kOpen);
        const ChildWrite& ins = only(writes, K::InsertItem);
        EXPECT_EQ(bind(ins, "DESCONTO").asDouble(), c.inherits ? 3.0 : 0.0);
    }
}

TEST(ChildItemDecision, InsertCopiesSourceItem) {
    auto row = onlyInBase();
    // A null in the source row has to reach the insert as null, not as 0 or as a missing bind.
    row.SEQUENCIAL_CONDICAO_PAGAMENTO = Value();
    row.VENCIMENTO_CUSTO = Value::dateTime(46000);
    row.PRECO_CUSTO = Value::number(6.5);
    const auto writes = decideChildItem(row, 9.61234567, switches(true, true), "", kOpen);
    const ChildWrite& ins = only(writes, K::InsertItem);
    EXPECT_EQ(ins.statement, ChildStatement::Q_InsertPreco);
    EXPECT_EQ(bind(ins, "PRECO"), Value::number(9.61234567));   // unrounded
    EXPECT_TRUE(bind(ins, "SEQUENCIAL_CONDICAO_PAGAMENTO").isNull());
    EXPECT_EQ(bind(ins, "VENCIMENTO_CUSTO"), Value::dateTime(46000));
    EXPECT_EQ(bind(ins, "PRECO_CUSTO"), Value::number(6.5));
    EXPECT_EQ(bind(ins, "PERCENTUAL_MARGEM"), Value::number(20));
    EXPECT_EQ(bind(ins, "SEQUENCIAL_TABELA_PRECO"), Value::number(kTable));
}

// The delete is bound by item, product and table together. Price 4 with the exclusion switch on is
// what produces it; the same row with that switch off is only recorded.
TEST(ChildItemDecision, DeleteMatchesItemProductAndTable) {
    const auto writes = decideChildItem(onlyInChild(), 4, switches(true, true), "", kOpen);
    const ChildWrite& del = only(writes, K::DeleteItem);
    EXPECT_EQ(del.statement, ChildStatement::Q_ExcluiItemPreco);
    EXPECT_EQ(bind(del, "SEQUENCIAL_ITEM_PRECO"), Value::number(9001));
    EXPECT_EQ(bind(del, "SEQUENCIAL_PRODUTO"), Value::number(77));
    EXPECT_EQ(bind(del, "SEQUENCIAL_TABELA_PRECO"), Value::number(kTable));
}

// The comparison is by numeric value, so 1.0 counts as on. Null, 0 and other numbers such as 2
// count as off, so a switch is not a plain test for non-zero.
TEST(ChildItemDecision, SwitchIsOnOnlyWhenExactlyOne) {
    EXPECT_TRUE(CompanySwitches::on(Value::integer(1)));
    EXPECT_TRUE(CompanySwitches::on(Value::number(1.0)));
    EXPECT_FALSE(CompanySwitches::on(Value::integer(2)));
    EXPECT_FALSE(CompanySwitches::on(Value()));
    EXPECT_FALSE(CompanySwitches::on(Value::integer(0)));
}

}  // namespace
