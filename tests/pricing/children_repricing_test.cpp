// The repricing of the child tables on a real database, on each backend:
// prices from the formulas, adjustment records, insertions and deletions by
// the switches, attribute rules, failures per child table, and nothing sent
// when nothing changes.
#include "apply_Fixture.h"

#include "data/DbHelpers.h"
#include "pricing/Progress.h"
#include "pricing/children/ChildStatements.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/children/ScreenRepricing.h"
#include "pricing/children/ChildWriteSink.h"

#include <algorithm>

using namespace applytest;
using pricing::children::ChildStatement;

namespace {

struct CountingProgress : pricing::Progress {
    void start(int max) override { events.push_back("start " + std::to_string(max)); }
    void childTable(const std::string& numero) override { events.push_back("table " + numero); }
    void advance() override { events.push_back("advance"); }
    void finish() override { events.push_back("finish"); }
    std::vector<std::string> events;
};

class ChildRepricing : public ApplyFixture {
protected:
    bool reprice(pricing::Progress* progress = nullptr) {
        auto ctx = context();
        pricing::children::FormulaPriceEvaluator evaluator;
        return pricing::children::AtualizaTabelasFilhas(*ctx, evaluator, pricing::children::TabelaDaPlanilha(*ctx),
                                                        progress);
    }

    // Adjustment items of the latest header of a child table, by product.
    std::map<double, Row> adjustmentItems(double tabela) {
        const db::Value header = scalar(conn(), "SELECT MAX(ID_AJUSTE_PRECO) FROM KALDO_VEN.AJUSTE_PRECO "
                                                "WHERE ID_TABELA_PRECO = :T", {{"T", num(tabela)}});
        std::map<double, Row> items;
        for (auto& r : rows(conn(),
                            "SELECT SEQUENCIAL_PRODUTO, PRECO_ANTERIOR, PRECO_BASE, PRECO_CALCULADO, SITUACAO "
                            "FROM KALDO_VEN.AJUSTE_PRECO_ITEM WHERE ID_AJUSTE_PRECO = :A",
                            {{"A", header}}))
            items[r[0].asDouble()] = r;
        return items;
    }

    double headers(double tabela) {
        return scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO WHERE ID_TABELA_PRECO = :T",
                      {{"T", num(tabela)}})
            .asDouble();
    }

    std::vector<std::string> errors() const { return messages_.texts(data::MessageKind::Error); }

    // The repricing of ref's children with a collecting sink (undo form);
    // returns vAtualizouFilha.
    bool collect(pricing::children::CollectingChildWriteSink& collected) {
        pricing::children::FormulaPriceEvaluator evaluator;
        pricing::children::RepricingContext repricing{conn(), evaluator, messages_, collected, kEmpresa, ""};
        bool atualizou = false;
        double tabela = 0, ajuste = 0;
        pricing::children::RepricingState state{atualizou, tabela, ajuste};
        return pricing::children::AtualizaTabelasFilhas(repricing, state, num(t_.ref), nullptr);
    }

    // Makes c2's formula fail (division by zero) for one product of c2 with
    // others before and after it in the child-item statement's order. That
    // order is the database's: on the server it follows the rows' contents,
    // the formula's text among them, so it is read with the formula in place,
    // and the formula is spaced out until its product comes in the middle.
    // The products of a child table as its repricing takes them.
    std::vector<Product> inRepricingOrder(double table) {
        db::Statement q(conn());
        pricing::children::setText(q, ChildStatement::Q_AtualizaPreco);
        q.paramByName("SEQUENCIAL_TABELA_PRECO").setFloat(table);
        q.open();
        std::vector<Product> order;
        for (; !q.eof(); q.next())
            for (const Product& p : t_.p)
                if (p.sequencial == q.fieldByName("SEQUENCIAL_PRODUTO").asFloat())
                    order.push_back(p);
        EXPECT_EQ(order.size(), static_cast<size_t>(q.recordCount())) << "every product known";
        return order;
    }

    struct Failing {
        size_t product;   // position in t_.p
        int before;       // products of c2 before it
    };
    Failing failC2InTheMiddle() {
        for (size_t spaces = 1; spaces < 8; ++spaces) {
            for (size_t candidate : {2u, 1u, 0u, 3u}) {
                const double base = price(t_.ref, t_.p[candidate]).asDouble();
                exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET FORMULA = :F WHERE SEQUENCIAL_TABELA_PRECO = :T",
                     {{"F", db::Value::text("IF(preco_base = " + std::to_string(static_cast<int>(base)) + ","
                                            + std::string(spaces, ' ') + "1 / 0, preco_base + 1)")},
                      {"T", num(t_.c2)}});
                db::Statement q(conn());
                pricing::children::setText(q, ChildStatement::Q_AtualizaPreco);
                q.paramByName("SEQUENCIAL_TABELA_PRECO").setFloat(t_.c2);
                q.open();
                EXPECT_EQ(q.recordCount(), 4);
                for (int position = 0; !q.eof(); q.next(), ++position)
                    if (q.fieldByName("SEQUENCIAL_PRODUTO").asFloat() == t_.p[candidate].sequencial
                        && position > 0 && position + 1 < q.recordCount())
                        return {candidate, position};
            }
        }
        ADD_FAILURE() << "no product of c2 between two others";
        return {0, 0};
    }
};

INSTANTIATE_ON_BACKENDS(ChildRepricing);

TEST_P(ChildRepricing, EveryDirectChildFollowsItsFormula) {
    CountingProgress progress;
    EXPECT_TRUE(reprice(&progress));
    EXPECT_TRUE(errors().empty()) << errors().front();

    // c1: p0 already right, p1 updated, p2 and p3 inserted, p5 deleted, p4 (base 0) absent.
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[0]).asDouble(), 11);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[1]).asDouble(), 22);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[2]).asDouble(), 33);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[3]).asDouble(), 44);
    EXPECT_TRUE(price(t_.c1, t_.p[4]).isNull());
    EXPECT_TRUE(price(t_.c1, t_.p[5]).isNull());
    // c2 and c3 likewise; c3 has no formula: the base price.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(price(t_.c2, t_.p[i]).asDouble(), 10.0 * (i + 1) + 1) << i;
    EXPECT_DOUBLE_EQ(price(t_.c3, t_.p[0]).asDouble(), 10);
    // The grandchild is not repriced.
    EXPECT_DOUBLE_EQ(price(t_.grandchild, t_.p[0]).asDouble(), 1);
    EXPECT_EQ(headers(t_.grandchild), 0);

    EXPECT_EQ(progress.events, (std::vector<std::string>{"start 3", "table 9101", "advance", "table 9102", "advance",
                                                          "table 9103", "advance", "finish"}));
}

TEST_P(ChildRepricing, AdjustmentRecordsCarrySituationAndPreviousPrices) {
    reprice();
    EXPECT_EQ(headers(t_.c1), 1);
    const Row header = rows(conn(), "SELECT SITUACAO, USUARIO_PROCESSAMENTO, DATA_PROCESSAMENTO FROM "
                                    "KALDO_VEN.AJUSTE_PRECO WHERE ID_TABELA_PRECO = :T", {{"T", num(t_.c1)}})
                           .at(0);
    EXPECT_EQ(header[0].asDouble(), 0);
    EXPECT_FALSE(header[1].asText().empty());
    EXPECT_FALSE(header[2].isNull());

    const auto items = adjustmentItems(t_.c1);
    ASSERT_EQ(items.size(), 4u) << "p0 is unchanged and must not be recorded";
    struct Expected {
        int product;
        double anterior, base, calculado;
        int situacao;
    } expected[] = {{1, 5, 20, 22, 0}, {2, 0, 30, 33, 2}, {3, 0, 40, 44, 2}, {5, 7, 0, 0, 1}};
    for (const auto& e : expected) {
        SCOPED_TRACE("product p" + std::to_string(e.product));
        const Row& r = items.at(t_.p[e.product].sequencial);
        EXPECT_DOUBLE_EQ(r[1].asDouble(), e.anterior);
        EXPECT_DOUBLE_EQ(r[2].asDouble(), e.base);
        EXPECT_DOUBLE_EQ(r[3].asDouble(), e.calculado);
        EXPECT_EQ(r[4].asDouble(), e.situacao);
    }
}

TEST_P(ChildRepricing, SwitchesOffNeitherInsertNorDelete) {
    setSwitches(0, 0, 0);
    reprice();
    EXPECT_TRUE(price(t_.c1, t_.p[2]).isNull());
    EXPECT_TRUE(price(t_.c1, t_.p[3]).isNull());
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[5]).asDouble(), 7);
    const auto items = adjustmentItems(t_.c1);
    // Still recorded: as repriced (SITUACAO 0, previous 0) and as lacking a base.
    EXPECT_EQ(items.at(t_.p[2].sequencial)[4].asDouble(), 0);
    EXPECT_DOUBLE_EQ(items.at(t_.p[2].sequencial)[1].asDouble(), 0);
    EXPECT_DOUBLE_EQ(items.at(t_.p[2].sequencial)[3].asDouble(), 33);
    EXPECT_EQ(items.at(t_.p[5].sequencial)[4].asDouble(), 1);
}

TEST_P(ChildRepricing, InsertedItemCopiesBaseItem) {
    reprice();
    EXPECT_DOUBLE_EQ(itemColumn(t_.c1, t_.p[2], "PRECO_CUSTO").asDouble(), 15);
    EXPECT_DOUBLE_EQ(itemColumn(t_.c1, t_.p[2], "PERCENTUAL_MARGEM").asDouble(), 10)
        << "the base item's margin is 0, so the child table's";
    EXPECT_DOUBLE_EQ(itemColumn(t_.c1, t_.p[2], "DESCONTO").asDouble(), 0)
        << "Q_TabelaPreco holds no row: no discount";
    EXPECT_NE(itemColumn(t_.c1, t_.p[2], "SEQUENCIAL_ITEM_PRECO"), num(t_.refItems[2]));
}

TEST_P(ChildRepricing, AttributeSwitchesAndFillOnlyRule) {
    const auto setBase = [&](const char* column, double v) {
        exec(conn(), std::string("UPDATE KALDO_VEN.ITEM_PRECO SET ") + column + " = :V WHERE SEQUENCIAL_ITEM_PRECO = :K",
             {{"V", num(v)}, {"K", num(t_.refItems[1])}});
    };
    const auto setChild = [&](const char* column, const db::Value& v) {
        exec(conn(), std::string("UPDATE KALDO_VEN.ITEM_PRECO SET ") + column + " = :V WHERE SEQUENCIAL_TABELA_PRECO = :T "
             "AND SEQUENCIAL_PRODUTO = :P", {{"V", v}, {"T", num(t_.c1)}, {"P", num(t_.p[1].sequencial)}});
    };
    for (int on : {1, 0}) {
        SCOPED_TRACE(on ? "switches on" : "switches off");
        setSwitches(1, 1, on);
        setBase("PERMITE_DESCONTO", 1);
        setChild("PERMITE_DESCONTO", num(0));
        setBase("VENDA_LIBERADA", 1);
        setChild("VENDA_LIBERADA", db::Value());
        setBase("SOB_CONSULTA", 1);
        setChild("SOB_CONSULTA", num(0));
        setChild("PRECO", num(5));
        reprice();
        EXPECT_EQ(itemColumn(t_.c1, t_.p[1], "PERMITE_DESCONTO").asDouble(), on ? 1 : 0);
        // Filled only when empty: with the base's value when on, the child's own (null) when off.
        if (on)
            EXPECT_EQ(itemColumn(t_.c1, t_.p[1], "VENDA_LIBERADA").asDouble(), 1);
        else
            EXPECT_TRUE(itemColumn(t_.c1, t_.p[1], "VENDA_LIBERADA").isNull());
        EXPECT_EQ(itemColumn(t_.c1, t_.p[1], "SOB_CONSULTA").asDouble(), 0) << "a set value is kept";
    }
}

TEST_P(ChildRepricing, FailingProductEndsItsTableOnly) {
    const Failing failing = failC2InTheMiddle();
    EXPECT_TRUE(reprice());

    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    const std::string prefix = "Falha no preço do produto de código "
        + db::Value::number(t_.p[failing.product].codigo).asText() + " da tabela 9102 -> ";
    EXPECT_EQ(errs[0].rfind(prefix, 0), 0u) << errs[0];
    EXPECT_GT(errs[0].size(), prefix.size()) << "the failure's own message follows";

    // The products before the failing one written, the rest of c2 untouched.
    int written = 0;
    for (int i = 0; i < 4; ++i)
        if (price(t_.c2, t_.p[i]).asDouble() != 1)
            ++written;
    EXPECT_EQ(written, failing.before);
    EXPECT_DOUBLE_EQ(price(t_.c2, t_.p[failing.product]).asDouble(), 1);
    // The next child table is still repriced.
    EXPECT_DOUBLE_EQ(price(t_.c3, t_.p[0]).asDouble(), 10);
}

// The server refuses the write of a product in the middle of a child table,
// whose products' writes travel together: the table stops at that product,
// named in the message, with the products before it written.
TEST_P(ChildRepricing, RefusedWriteEndsItsTableAtItsProduct) {
    const std::vector<Product> order = inRepricingOrder(t_.c2);
    ASSERT_EQ(order.size(), 4u);
    const auto productAt = [&](size_t position) -> const Product& { return order[position]; };
    failServerUpdateOf(itemColumn(t_.c2, productAt(1), "SEQUENCIAL_ITEM_PRECO").asDouble());
    EXPECT_TRUE(reprice());

    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    const std::string prefix = "Falha no preço do produto de código " +
                               db::Value::number(productAt(1).codigo).asText() + " da tabela 9102 -> ";
    EXPECT_EQ(errs[0].rfind(prefix, 0), 0u) << errs[0];
    EXPECT_NE(price(t_.c2, productAt(0)).asDouble(), 1) << "written before the refused one";
    for (size_t position = 1; position < 4; ++position)
        EXPECT_DOUBLE_EQ(price(t_.c2, productAt(position)).asDouble(), 1) << "untouched from position " << position;
    EXPECT_DOUBLE_EQ(price(t_.c3, t_.p[0]).asDouble(), 10) << "the next child table is still repriced";
}

TEST_P(ChildRepricing, AFailingItemStatementNamesItsChildTable) {
    // A second item of p0 in c2: the item statement's single-row subqueries
    // reject c2 as a whole, before any product of it.
    exec(conn(), "INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, "
                 "PRECO) VALUES (:K, :T, :P, 2)",
         {{"K", num(data::ProximoSequencial(conn(), "KALDO_VEN.SQ_ITEM_PRECO"))}, {"T", num(t_.c2)},
          {"P", num(t_.p[0].sequencial)}});
    EXPECT_TRUE(reprice());

    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    const std::string prefix = "Falha no preço dos produtos da tabela 9102 -> ORA-01427";
    EXPECT_EQ(errs[0].rfind(prefix, 0), 0u) << errs[0];
    for (int i = 1; i < 4; ++i)
        EXPECT_DOUBLE_EQ(price(t_.c2, t_.p[i]).asDouble(), 1) << "c2 untouched, p" << i;
    EXPECT_DOUBLE_EQ(price(t_.c3, t_.p[0]).asDouble(), 10) << "the next child table is still repriced";
}

// Child tables that are cancelled or do not follow their base are left as
// they are, whatever the application or the undo does to the others.
TEST_P(ChildRepricing, CancelledOrNotFollowingChildTablesAreLeftAlone) {
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET CANCELADO = 1 WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c2)}});
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET ATUALIZA_CONFORME_TABELA_BASE = 0 WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c3)}});
    const auto itemsOf = [&](double tabela) {
        return rows(conn(), "SELECT * FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T "
                            "ORDER BY SEQUENCIAL_ITEM_PRECO", {{"T", num(tabela)}});
    };
    const auto c2Before = itemsOf(t_.c2), c3Before = itemsOf(t_.c3);

    CountingProgress progress;
    EXPECT_TRUE(reprice(&progress));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(itemsOf(t_.c2), c2Before);
    EXPECT_EQ(itemsOf(t_.c3), c3Before);
    EXPECT_EQ(headers(t_.c2), 0);
    EXPECT_EQ(headers(t_.c3), 0);
    EXPECT_DOUBLE_EQ(price(t_.c1, t_.p[1]).asDouble(), 22) << "c1 is repriced";
    EXPECT_EQ(progress.events, (std::vector<std::string>{"start 1", "table 9101", "advance", "finish"}));

    // The undo's form leaves them alone too.
    EXPECT_TRUE(reprice(nullptr));
    EXPECT_EQ(itemsOf(t_.c2), c2Before);
    EXPECT_EQ(itemsOf(t_.c3), c3Before);

    // A collecting sink hears of them in their place, with the reason.
    pricing::children::CollectingChildWriteSink collected;
    collect(collected);
    ASSERT_EQ(collected.tables().size(), 3u);
    EXPECT_EQ(collected.tables()[0].key, num(t_.c1));
    EXPECT_TRUE(collected.tables()[0].leftAlone.empty());
    EXPECT_EQ(collected.tables()[1].key, num(t_.c2));
    EXPECT_EQ(collected.tables()[1].leftAlone, "Não reprecificada: tabela cancelada.");
    EXPECT_TRUE(collected.tables()[1].rows.empty());
    EXPECT_EQ(collected.tables()[2].key, num(t_.c3));
    EXPECT_EQ(collected.tables()[2].leftAlone, "Não reprecificada: tabela não atualiza conforme a tabela base.");
}

TEST(ChildTableLeftAlone, OnlyNotCancelledAndFollowingIsRepriced) {
    const db::Value null, zero = num(0), one = num(1), two = num(2);
    const std::string cancelada = "Não reprecificada: tabela cancelada.";
    const std::string naoSegue = "Não reprecificada: tabela não atualiza conforme a tabela base.";
    struct Case {
        db::Value cancelado, atualiza;
        std::string reason;
    } cases[] = {
        {zero, one, ""},           {one, one, cancelada}, {two, one, cancelada},     {null, one, cancelada},
        {zero, zero, naoSegue},    {zero, null, naoSegue}, {zero, two, naoSegue},    {one, zero, cancelada},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pricing::children::childTableLeftAlone(c.cancelado, c.atualiza), c.reason)
            << c.cancelado.asText() << " / " << c.atualiza.asText();
}

TEST_P(ChildRepricing, NothingIsSentWhenNothingChanges) {
    reprice();
    auto recorder = recordingDriver();
    connect(recorder);
    recorder->clear();
    reprice();
    int headersSent = 0;
    for (const auto& s : recorder->statements()) {
        EXPECT_EQ(s.sql.find("UPDATE kaldo_ven.item_preco"), std::string::npos) << s.sql;
        EXPECT_EQ(s.sql.find("AJUSTE_PRECO_ITEM"), std::string::npos) << s.sql;
        EXPECT_EQ(s.sql.find("INSERT INTO KALDO_VEN.ITEM_PRECO"), std::string::npos) << s.sql;
        if (s.sql.find("INSERT /*PRG#7679*/ INTO KALDO_VEN.AJUSTE_PRECO\n") != std::string::npos)
            ++headersSent;
    }
    EXPECT_EQ(headersSent, 3) << "every child table still opens its header";
}

TEST_P(ChildRepricing, StatementsAreSentAsWritten) {
    auto recorder = recordingDriver();
    connect(recorder);
    reprice();
    const auto sent = recorder->statements();
    const auto find = [&](ChildStatement which) -> const db::RecordedStatement* {
        std::string text;
        for (const auto& line : pricing::children::linesOf(which))
            text += (text.empty() ? "" : "\n") + line;
        for (const auto& s : sent)
            if (s.sql == text)
                return &s;
        return nullptr;
    };
    const auto* parametros = find(ChildStatement::Q_Parametros);
    ASSERT_NE(parametros, nullptr);
    EXPECT_EQ(parametros->bind("codigo_empresa"), num(kEmpresa));
    int parametrosSent = 0;
    for (const auto& s : sent)
        parametrosSent += s.sql == parametros->sql;
    EXPECT_EQ(parametrosSent, 1) << "the switches are read once per operation";

    const auto* filhas = find(ChildStatement::TabelasFilhas);
    ASSERT_NE(filhas, nullptr);
    EXPECT_EQ(filhas->bind("SEQUENCIAL_TABELA_BASE"), num(t_.ref));
    for (auto which : {ChildStatement::Q_AtualizaPreco, ChildStatement::Q_InsertAjuste,
                       ChildStatement::Q_InsertItemAjuste, ChildStatement::Q_InsertPreco,
                       ChildStatement::Q_UpdatePreco, ChildStatement::Q_ExcluiItemPreco})
        EXPECT_NE(find(which), nullptr) << pricing::children::linesOf(which)[1];

    // The deletion of p5 from c1 is bound to its item, product and table.
    const auto* exclui = find(ChildStatement::Q_ExcluiItemPreco);
    EXPECT_EQ(exclui->bind("SEQUENCIAL_PRODUTO"), num(t_.p[5].sequencial));
    EXPECT_EQ(exclui->bind("SEQUENCIAL_TABELA_PRECO"), num(t_.c1));
}

TEST_P(ChildRepricing, UndoFormClearsTheFlagBeforeEachTable) {
    // c3, the last child table, fails on its first product: no row of it is processed.
    exec(conn(), "UPDATE KALDO_VEN.TABELA_PRECO SET FORMULA = '1 / 0' WHERE SEQUENCIAL_TABELA_PRECO = :T",
         {{"T", num(t_.c3)}});
    CountingProgress progress;
    EXPECT_TRUE(reprice(&progress)) << "the application's form keeps the rows of c1 and c2";
    EXPECT_FALSE(reprice(nullptr)) << "the undo's form tells only of the last table";
}

// The undo's form tells whether a row of the last table was processed before
// its failure, also when the failure is a write the sink held.
TEST_P(ChildRepricing, UndoFormTellsOfRowsBeforeARefusedWrite) {
    // Without insertions p0's update is c3's only write; the products before
    // it in c3's statement are decided with nothing to write.
    setSwitches(0, 0, 0);
    const std::vector<Product> order = inRepricingOrder(t_.c3);
    const auto p0 = std::find_if(order.begin(), order.end(), [&](const Product& p) { return p.sequencial == t_.p[0].sequencial; });
    ASSERT_NE(p0, order.end());
    failServerUpdateOf(itemColumn(t_.c3, t_.p[0], "SEQUENCIAL_ITEM_PRECO").asDouble());
    EXPECT_EQ(reprice(nullptr), p0 != order.begin());
    ASSERT_EQ(errors().size(), 1u);
}

TEST_P(ChildRepricing, CollectedDecisionsAreExactlyTheWritesMade) {
    const Failing failing = failC2InTheMiddle();
    const auto before = rows(conn(), "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO ORDER BY 1");
    const double headersBefore = scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO").asDouble();

    pricing::children::CollectingChildWriteSink collected;
    EXPECT_TRUE(collect(collected));
    EXPECT_EQ(rows(conn(), "SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO ORDER BY 1"), before);
    EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM KALDO_VEN.AJUSTE_PRECO").asDouble(), headersBefore);
    EXPECT_TRUE(errors().empty()) << "a collected failure is not shown";
    ASSERT_EQ(collected.tables().size(), 3u);
    EXPECT_EQ(collected.tables()[1].rows.size(), static_cast<size_t>(failing.before));
    EXPECT_NE(collected.tables()[1].failure.find(" da tabela 9102 -> "), std::string::npos);

    // The repricing then writes exactly what was collected, in the same order.
    auto recorder = recordingDriver();
    connect(recorder);
    recorder->clear();
    reprice();
    std::vector<db::RecordedStatement> written;
    for (const auto& s : recorder->statements())
        if (s.sql.rfind("BEGIN", 0) == 0 || s.sql.rfind("DELETE", 0) == 0)
            written.push_back(s);
    size_t next = 0;
    for (const auto& table : collected.tables())
        for (const auto& row : table.rows)
            for (const auto& w : row.writes) {
                ASSERT_LT(next, written.size());
                std::string text;
                for (const auto& line : pricing::children::linesOf(w.statement))
                    text += (text.empty() ? "" : "\n") + line;
                EXPECT_EQ(written[next].sql, text);
                for (const auto& [name, value] : w.binds)
                    EXPECT_EQ(written[next].bind(name), value) << name;
                ++next;
            }
    EXPECT_EQ(next, written.size());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], collected.tables()[1].failure);
}

}  // namespace
