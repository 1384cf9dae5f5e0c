// Select all, unselect all and invert over the rows the grid admits.
#include "calc_RowBuilder.h"
#include "pricing/PricingContext.h"
#include "pricing/selection/RowSelection.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace pricing;
using testpricing::addRow;
using testpricing::num;
using WF = WorksheetField;

// The fixture holds six worksheet rows behind a view that starts without a filter. MarcaTodos and
// InverteSelecao get the context alone, so a filter set on the view reaches them through the
// pointer registered by setView.
class RowSelectionTest : public ::testing::Test {
protected:
    RowSelectionTest() : ctx(connection, messages), view(ctx.MemPlanilha, nullptr) {
        // Keys 1..6; SELECIONA 0, 1, null, 0, 1, 0. CALCULADO is left stale
        // (0) so that a post through the before-post rule shows.
        const std::optional<double> marks[] = {0, 1, std::nullopt, 0, 1, 0};
        for (int k = 1; k <= 6; ++k)
            addRow(ctx.MemPlanilha, k,
                   {{WF::SELECIONA, marks[k - 1] ? num(*marks[k - 1]) : db::Value()}, {WF::ULTIMA_ENTRADA, num(10)},
                    {WF::BASE_CALCULO, num(10)}, {WF::MARGEM, num(20)}, {WF::CALCULADO, num(0)},
                    {WF::AJUSTADO, num(12)}});
        ctx.setView(&view);
    }
    // Gives one character per row in row order, with '-' for null so that it is not taken for 0.
    // The fixture starts as "01-010".
    std::string marks() {
        std::string s;
        for (int r = 0; r < ctx.MemPlanilha.rowCount(); ++r)
            s += ctx.MemPlanilha.isNull(r, WF::SELECIONA) ? '-' : ctx.MemPlanilha.text(r, WF::SELECIONA)[0];
        return s;
    }
    // Base 10 with margin 20 gives 10 * 1.20 = 12, while the fixture stored 0, so 12 shows that
    // the rule ran on this row.
    bool posted(int row) { return ctx.MemPlanilha.asFloat(row, WF::CALCULADO) == 12; }

    // Declaration order matters: ctx takes the connection and the messages, and view takes the
    // worksheet inside ctx.
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    PricingContext ctx;
    FilteredWorksheetView view;
};

TEST_F(RowSelectionTest, SelectAllTouchesOnlyAdmittedRowsThatChange) {
    ctx.state.Alteracao = true;
    view.setFilter([](const Worksheet& w, int row) { return w.asFloat(row, WF::SEQUENCIAL_ITEM_PRECO) != 4; });
    MarcaTodos(ctx, 1);
    EXPECT_EQ(marks(), "111011");
    EXPECT_TRUE(posted(0));
    EXPECT_FALSE(posted(1));   // already 1: not posted
    EXPECT_TRUE(posted(2));    // null differs from "1"
    EXPECT_FALSE(posted(3));   // filtered out

    MarcaTodos(ctx, 0);
    // Row 3 was 0 all along, so the filter, which is still set, leaves no trace in this result.
    EXPECT_EQ(marks(), "000000");
}

TEST_F(RowSelectionTest, InvertTwiceRestoresAndNullBecomesSelected) {
    InverteSelecao(ctx);
    EXPECT_EQ(marks(), "101101");
    InverteSelecao(ctx);
    EXPECT_EQ(marks(), "010010");   // the null mark came back as 0
}

TEST_F(RowSelectionTest, RowsWithoutKeyAreSkipped) {
    // Row 5 holds key 6. Once its key is null it keeps its mark of 0, the last digit expected
    // below.
    ctx.MemPlanilha.setCurrentRow(5);
    ctx.MemPlanilha.edit();
    ctx.MemPlanilha.setNull(WF::SEQUENCIAL_ITEM_PRECO);
    ctx.MemPlanilha.post();
    MarcaTodos(ctx, 1);
    EXPECT_EQ(marks(), "111110");
}

TEST_F(RowSelectionTest, DisplayAndCurrentRowComeBackAfterAFailure) {
    ctx.MemPlanilha.setCurrentRow(4);
    int posts = 0;
    // Inverting changes the mark of each row, so the second post is that of row 1, and row 0 is
    // already stored when the exception leaves.
    ctx.MemPlanilha.setBeforePost([&] {
        if (++posts == 2)
            throw std::runtime_error("post failed");
    });
    EXPECT_THROW(InverteSelecao(ctx), std::runtime_error);
    EXPECT_EQ(view.suspendDepth(), 0);
    EXPECT_EQ(view.rememberDepth(), 0);
    EXPECT_EQ(ctx.MemPlanilha.currentRow(), 4);
    EXPECT_EQ(ctx.MemPlanilha.asFloat(0, WF::SELECIONA), 1);   // posted before the failure
}

}  // namespace
