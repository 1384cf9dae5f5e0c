// Margin and adjusted-price calculation on worksheets built in memory.
#include "calc_RowBuilder.h"
#include "pricing/PricingContext.h"
#include "pricing/calc/Calculation.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pricing;
using testpricing::addRow;
using testpricing::num;
using WF = WorksheetField;

// Checks pricing arithmetic in two layers. The first calls the rounding, margin and price
// functions with plain numbers. The second builds worksheet rows in a PricingContext and runs the
// commands and row edits that use that arithmetic. In the second layer a margin flows into MARGEM
// and CALCULADO, and a separate step copies CALCULADO to AJUSTADO and derives MARGEM_AJUSTADA from
// it. The commands work on selected rows visible through the context's view, while edits to a
// single row depend on state.Alteracao being set before the post.
struct RoundCase {
    const char* name;
    double value;
    int decimals;
    double expected;
};

class RoundDecimalsTest : public ::testing::TestWithParam<RoundCase> {};

// The comparison is exact, so the result must be the very double the expected literal denotes, not
// merely a close one. For 1.03125 at four decimals the scaled value is 10312.5, which goes to the
// even 10312; 1.09375 gives 10937.5 and goes to 10938.
TEST_P(RoundDecimalsTest, RoundsHalvesToEven) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(RoundDecimals(c.value, c.decimals), c.expected) << c.name;
}

// 1.03125 and 1.09375 are exact binary halves at the fourth decimal.
INSTANTIATE_TEST_SUITE_P(Cases, RoundDecimalsTest,
    ::testing::Values(
        RoundCase{"tie_down_to_even", 1.03125, 4, 1.0312},
        RoundCase{"tie_up_to_even", 1.09375, 4, 1.0938},
        RoundCase{"negative_tie_to_even", -1.03125, 4, -1.0312},
        RoundCase{"plain_round_up", 23.39999999999999, 4, 23.4},
        RoundCase{"five_decimals", 0.00003125, 5, 0.00003},
        RoundCase{"zero", 0.0, 4, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first argument is the price and the second the base: (15 / 12 - 1) * 100 = 25. A base of
// zero or below gives 0 instead of a division, so a margin of 0 can also mean there was no usable
// base.
TEST(MargemAjustada, FollowsTheLoadedBase) {
    EXPECT_EQ(MargemAjustada(12.34, 10), 23.4);
    EXPECT_EQ(MargemAjustada(12.5, 10), 25.0);
    EXPECT_EQ(MargemAjustada(15, 12), 25.0);
    EXPECT_EQ(MargemAjustada(99, 0), 0.0);
    EXPECT_EQ(MargemAjustada(99, -3), 0.0);
}

// The result is base + margin * base / 100, so 10 at 25 gives 12.5 and a margin of -100 cancels
// the base exactly. Unlike MargemAjustada, a negative base is still calculated: -10 at 25 gives
// -12.5.
TEST(PrecoCalculado, BasePlusMargin) {
    EXPECT_EQ(PrecoCalculado(10, 25), 12.5);
    EXPECT_EQ(PrecoCalculado(7.3, -100), 0.0);
    EXPECT_EQ(PrecoCalculado(0, 40), 0.0);
    EXPECT_EQ(PrecoCalculado(-10, 25), -12.5);
}

class CalculationTest : public ::testing::Test {
protected:
    CalculationTest() : ctx(connection, messages) {}

    // A row as a load leaves it: base choice 1 (ULTIMA_ENTRADA).
    void addLoadedRow(double key, double ultimaEntrada, double valorReferencia, bool selected) {
        // A zero base has no margin, so it is stored as 0 rather than dividing by zero. With base
        // 10 and reference 11 the margin is 10 and the calculated price 11.
        const double margem = ultimaEntrada == 0 ? 0 : RoundDecimals((valorReferencia / ultimaEntrada - 1) * 100, 4);
        const double calculado = PrecoCalculado(ultimaEntrada, margem);
        // CUSTO_MEDIO_PONDERADO is twice ULTIMA_ENTRADA, so a calculation that takes the other
        // base shows up in the result. BASE_CALCULO keeps the base the row was loaded with.
        addRow(ctx.MemPlanilha, key,
               {{WF::SELECIONA, num(selected ? 1 : 0)},
                {WF::VALOR_REFERENCIA, num(valorReferencia)},
                {WF::ULTIMA_ENTRADA, num(ultimaEntrada)},
                {WF::CUSTO_MEDIO_PONDERADO, num(ultimaEntrada * 2)},
                {WF::ULTIMA_COMPRA, num(0)},
                {WF::BASE_CALCULO, num(ultimaEntrada)},
                {WF::MARGEM_ATUAL, num(margem)},
                {WF::MARGEM, num(margem)},
                {WF::CALCULADO, num(calculado)},
                {WF::AJUSTADO, num(calculado)},
                {WF::MARGEM_AJUSTADA, num(MargemAjustada(calculado, ultimaEntrada))}});
    }
    // The row is a zero-based position in the order of adding, not the key given to addLoadedRow.
    double field(int row, WF f) { return ctx.MemPlanilha.asFloat(row, f); }

    // Members are constructed in declaration order, so connection and messages must stay above
    // ctx, whose constructor receives them.
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    PricingContext ctx;
};

TEST_F(CalculationTest, ApplyMarginThenRecalculateAdjusted) {
    addLoadedRow(101, 10, 11, true);
    addLoadedRow(102, 10, 11, false);
    ctx.inputs.edtMargem = 25;

    ASSERT_TRUE(AplicaMargem(ctx));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(ctx.state.Alteracao);
    EXPECT_EQ(field(0, WF::MARGEM), 25);
    EXPECT_EQ(field(0, WF::CALCULADO), 12.5);
    EXPECT_DOUBLE_EQ(field(0, WF::AJUSTADO), 11);          // untouched by the margin
    // Still 10, because this margin is derived from AJUSTADO, which stays at 11 until the adjusted
    // price is recalculated.
    EXPECT_EQ(field(0, WF::MARGEM_AJUSTADA), 10);
    EXPECT_EQ(field(1, WF::MARGEM), 10);                   // not selected
    EXPECT_DOUBLE_EQ(field(1, WF::CALCULADO), 11);

    ASSERT_TRUE(RecalculaAjustado(ctx));
    EXPECT_EQ(field(0, WF::AJUSTADO), 12.5);
    EXPECT_EQ(field(0, WF::MARGEM_AJUSTADA), 25.0);
    EXPECT_DOUBLE_EQ(field(1, WF::AJUSTADO), 11);
}

// At -100 the three bases 7.3, 0 and -4 all end at 0, the last as -4 + 4. At 50 the base of -4
// gives -4 - 2 = -6.
TEST_F(CalculationTest, NegativeMarginAndNonPositiveBases) {
    addLoadedRow(1, 7.3, 9, true);
    addLoadedRow(2, 0, 9, true);
    addLoadedRow(3, -4, 9, true);
    ctx.inputs.edtMargem = -100;
    ASSERT_TRUE(AplicaMargem(ctx));
    EXPECT_EQ(field(0, WF::CALCULADO), 0);
    EXPECT_EQ(field(1, WF::CALCULADO), 0);
    EXPECT_EQ(field(2, WF::CALCULADO), 0);

    ctx.inputs.edtMargem = 50;
    ASSERT_TRUE(AplicaMargem(ctx));
    ASSERT_TRUE(RecalculaAjustado(ctx));
    EXPECT_EQ(field(1, WF::AJUSTADO), 0);
    EXPECT_EQ(field(1, WF::MARGEM_AJUSTADA), 0);
    EXPECT_EQ(field(2, WF::AJUSTADO), -6);              // base + margin × base / 100
    EXPECT_EQ(field(2, WF::MARGEM_AJUSTADA), 0);        // negative loaded base
}

TEST_F(CalculationTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        int margem;
        bool select;
        bool apply;   // else recalculate adjusted
        const char* message;
        std::optional<ScreenInput> focus;
    };
    const Case cases[] = {
        {"margin_zero", 0, true, true, "Margem não informada!", ScreenInput::Margem},
        {"apply_nothing_selected", 10, false, true, "Para aplicar a Margem, é necessário selecionar os produtos!", {}},
        {"recalculate_nothing_selected", 10, false, false,
         "Para Recalcular Ajustado, é necessário selecionar os produtos!", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own context, so focus, Alteracao and the worksheet start fresh. The
        // message recorder is shared, which is why it is cleared before the command runs.
        PricingContext local(connection, messages);
        messages.shown.clear();
        addRow(local.MemPlanilha, 1, {{WF::SELECIONA, num(c.select ? 1 : 0)}, {WF::ULTIMA_ENTRADA, num(10)},
                                      {WF::BASE_CALCULO, num(10)}, {WF::MARGEM, num(5)}, {WF::CALCULADO, num(10.5)},
                                      {WF::AJUSTADO, num(10.5)}});
        local.inputs.edtMargem = c.margem;
        const bool ran = c.apply ? AplicaMargem(local) : RecalculaAjustado(local);
        EXPECT_FALSE(ran);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, data::MessageKind::Warning);
        EXPECT_EQ(messages.shown[0].text, c.message);
        // An empty optional in the table means that no input may have received the focus.
        EXPECT_EQ(local.defaultView().focused(), c.focus);
        EXPECT_FALSE(local.state.Alteracao);
        EXPECT_EQ(local.MemPlanilha.asFloat(0, WF::MARGEM), 5);
        EXPECT_EQ(local.MemPlanilha.asFloat(0, WF::AJUSTADO), 10.5);
        // A refused command must also leave no suspension of the view behind.
        EXPECT_EQ(local.defaultView().suspendDepth(), 0);
    }
}

// The margin of 0 would bring up a warning if there were rows, so this also fixes the precedence:
// an empty worksheet ends the command before the margin is checked.
TEST_F(CalculationTest, EmptyWorksheetEndsSilently) {
    ctx.inputs.edtMargem = 0;
    EXPECT_FALSE(AplicaMargem(ctx));
    EXPECT_FALSE(RecalculaAjustado(ctx));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CalculationTest, RowsHiddenByTheFilterAreNeitherCountedNorChanged) {
    addLoadedRow(1, 10, 11, true);
    addLoadedRow(2, 10, 11, true);
    addLoadedRow(3, 10, 11, false);
    FilteredWorksheetView view(ctx.MemPlanilha, [](const Worksheet& w, int row) {
        return w.asFloat(row, WF::SEQUENCIAL_ITEM_PRECO) != 2;
    });
    // The context works through this very object, so the later setFilter call takes effect without
    // another setView. The view has to outlive the commands that use it.
    ctx.setView(&view);
    // Rows 1 and 2 are selected, but the filter hides key 2, and row 3 is not selected.
    EXPECT_EQ(ContaSelecionados(ctx), 1);
    ctx.inputs.edtMargem = 30;
    ASSERT_TRUE(AplicaMargem(ctx));
    EXPECT_EQ(field(0, WF::MARGEM), 30);
    EXPECT_EQ(field(1, WF::MARGEM), 10);

    // Every selected row filtered out: nothing is selected.
    view.setFilter([](const Worksheet& w, int row) { return w.asFloat(row, WF::SELECIONA) == 0; });
    EXPECT_EQ(ContaSelecionados(ctx), 0);
    EXPECT_FALSE(RecalculaAjustado(ctx));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Para Recalcular Ajustado, é necessário selecionar os produtos!");
    EXPECT_EQ(view.suspendDepth(), 0);
    EXPECT_EQ(view.rememberDepth(), 0);
}

TEST_F(CalculationTest, BaseChoiceChangedAfterLoading) {
    addLoadedRow(1, 10, 11, true);   // loaded with ULTIMA_ENTRADA 10; CMP 20
    // Choice 2 calculates from CUSTO_MEDIO_PONDERADO, here 20, giving 20 + 5 = 25. BASE_CALCULO is
    // not rewritten, so the adjusted margin is (25 / 10 - 1) * 100 = 150.
    ctx.inputs.cbBaseCalculo = 2;
    ctx.inputs.edtMargem = 25;
    ASSERT_TRUE(AplicaMargem(ctx));
    EXPECT_EQ(field(0, WF::CALCULADO), 25);                // from CMP
    EXPECT_EQ(field(0, WF::BASE_CALCULO), 10);
    ASSERT_TRUE(RecalculaAjustado(ctx));
    EXPECT_EQ(field(0, WF::AJUSTADO), 25);
    EXPECT_EQ(field(0, WF::MARGEM_AJUSTADA), 150);          // relative to the loaded base
}

TEST_F(CalculationTest, EditingAdjustedAndMarginInTheGrid) {
    addLoadedRow(1, 12, 13, false);
    Worksheet& w = ctx.MemPlanilha;
    const double calculado = field(0, WF::CALCULADO);

    // "Ajustado" edited and posted.
    w.edit();
    w.setFloat(WF::AJUSTADO, 15);
    // This must come before the post, because the post derives the dependent fields only when
    // Alteracao is set. The flag then stays set for the next edit.
    MarcaAlteracao(ctx);
    w.post();
    EXPECT_EQ(field(0, WF::MARGEM_AJUSTADA), 25.0);
    EXPECT_EQ(field(0, WF::CALCULADO), calculado);

    // A margin posted without leaving its column: "Calculado" follows, "Ajustado" stays.
    w.edit();
    w.setFloat(WF::MARGEM, 50);
    // The post recalculates from the new margin, 12 + 6 = 18, but does not carry that price over
    // to AJUSTADO.
    w.post();
    EXPECT_EQ(field(0, WF::CALCULADO), 18);
    EXPECT_EQ(field(0, WF::AJUSTADO), 15);

    // Leaving the margin column recalculates with the copy.
    w.edit();
    w.setFloat(WF::MARGEM, 25);
    RecalculaLinha(ctx, true);
    // RecalculaLinha leaves the row in edit mode, so the caller still has to post it.
    EXPECT_TRUE(w.editing());
    w.post();
    EXPECT_EQ(field(0, WF::CALCULADO), 15);
    EXPECT_EQ(field(0, WF::AJUSTADO), 15);
    EXPECT_EQ(field(0, WF::MARGEM_AJUSTADA), 25);
}

// Alteracao is false on a fresh context and neither edit nor post sets it. The typed margin is
// therefore stored while CALCULADO keeps its loaded value.
TEST_F(CalculationTest, PostWithoutAlteracaoStoresTheRowUnchanged) {
    addLoadedRow(1, 12, 13, false);
    Worksheet& w = ctx.MemPlanilha;
    const double calculado = field(0, WF::CALCULADO);
    w.edit();
    w.setFloat(WF::MARGEM, 50);
    w.post();
    EXPECT_EQ(field(0, WF::MARGEM), 50);
    EXPECT_EQ(field(0, WF::CALCULADO), calculado);
    EXPECT_FALSE(ctx.state.Alteracao);
}

TEST_F(CalculationTest, CommandsKeepTheCurrentRow) {
    for (int k = 1; k <= 4; ++k)
        addLoadedRow(k, 10, 11, k % 2 == 0);
    // Position 2 is key 3, which is not selected, so ending up on the last row processed would be
    // noticed. The commands and the count must return to it with the view's suspend and remember
    // depths back at 0.
    ctx.MemPlanilha.setCurrentRow(2);
    ctx.inputs.edtMargem = 5;
    ASSERT_TRUE(AplicaMargem(ctx));
    ASSERT_TRUE(RecalculaAjustado(ctx));
    EXPECT_EQ(ContaSelecionados(ctx), 2);
    EXPECT_EQ(ctx.MemPlanilha.currentRow(), 2);
    EXPECT_EQ(ctx.defaultView().suspendDepth(), 0);
    EXPECT_EQ(ctx.defaultView().rememberDepth(), 0);
}

}  // namespace
