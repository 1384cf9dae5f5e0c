// The colour rules of the two grids, checked on the colours they decide.
#include "pricing/ui/grid/CellColors.h"
#include "pricing/ui/grid/ColorTint.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pricing::ui;

namespace {

// Channel-wise closeness: the 0..240 integer conversion may differ by a unit
// or two from an exact floating-point one.
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2) {
    // All three channels must be close, each on its own. With the default of 2, an expected green
    // of 245 accepts 243 to 247. Alpha is not compared.
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    // Both colours are printed as hex names, so a failing case shows how far apart they are.
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not near "
                                         << expected.name().toStdString();
}

// One header colour, the percentage applied to it and the tint it should give. The name becomes
// part of the test's name.
struct TintCase {
    const char* name;
    const char* headerColour;
    int percentual;
    const char* expected;   // from an exact HLS conversion done outside this code
};

class TintTest : public ::testing::TestWithParam<TintCase> {};

TEST_P(TintTest, KeepsHueAndSaturationAtTheGivenLuminance) {
    const TintCase& c = GetParam();
    EXPECT_TRUE(near(CorComLuminosidade(QColor(c.headerColour), c.percentual), QColor(c.expected)));
}

// Odd rows use 85 and even rows the lighter 90. Two different blues, #9FCFFF and #0078F0, share
// one expected tint at 85, because the header's own luminance is replaced and only its hue and
// saturation count.
INSTANTIATE_TEST_SUITE_P(
    HeaderColours, TintTest,
    ::testing::Values(TintCase{"editable_odd", "#FEE789", 85, "#FFF5CC"}, TintCase{"editable_even", "#FEE789", 90, "#FFFAE8"},
                      TintCase{"stock_odd", "#9FCFFF", 85, "#CCE5FF"}, TintCase{"stock_even", "#9FCFFF", 90, "#E8F3FF"},
                      TintCase{"strong_blue_odd", "#0078F0", 85, "#CCE5FF"},
                      TintCase{"purchases_odd", "#FFBB77", 85, "#FFE6CC"}, TintCase{"orange_even", "#FF8000", 90, "#FFF3E8"},
                      TintCase{"sales_odd", "#B9FFB9", 85, "#CCFFCC"}, TintCase{"dark_green_even", "#008000", 90, "#E8FFE8"},
                      TintCase{"grey_odd", "#C0C0C0", 85, "#E6E6E6"}),
    [](const auto& info) { return std::string(info.param.name); });

// The percentage is taken of 255 and cut to a whole number, then used on a scale that ends at 240.
// For 85 that is 216.75, so 216, and a grey channel becomes 216 * 255 / 240 = 229.5, cut to 229.
TEST(CorComLuminosidade, LuminanceIsPercentualOf255OnThe240Scale) {
    // A grey has no hue: its channels are exactly the luminance scaled to 0..255.
    EXPECT_EQ(CorComLuminosidade(QColor(128, 128, 128), 85), QColor(229, 229, 229));   // 216 of 240
    EXPECT_EQ(CorComLuminosidade(QColor(128, 128, 128), 90), QColor(243, 243, 243));   // 229 of 240
    // A tinted colour converted back gives the same luminance, so rounding the channels loses
    // nothing in these two cases.
    EXPECT_EQ(rgbToHls(CorComLuminosidade(QColor("#FEE789"), 85)).luminance, 216);
    EXPECT_EQ(rgbToHls(CorComLuminosidade(QColor("#FEE789"), 90)).luminance, 229);
}

TEST(CorComLuminosidade, PercentualIsClamped) {
    // Below zero counts as 0, which is black whatever the hue, and above 100 counts as 100.
    EXPECT_EQ(CorComLuminosidade(QColor("#0078F0"), -20), QColor(0, 0, 0));
    EXPECT_EQ(CorComLuminosidade(QColor("#0078F0"), 250), CorComLuminosidade(QColor("#0078F0"), 100));
    // 100 percent of 255 is more than the 240 at the top of the scale, yet the result has to be
    // plain white.
    EXPECT_EQ(CorComLuminosidade(QColor(10, 10, 10), 100), QColor(255, 255, 255));
}

TEST(CorComLuminosidade, ConversionToThe240ScaleAndBack) {
    // The hue circle has 240 steps, so red, green and blue stand 80 apart at 0, 80 and 160. A pure
    // colour has half the luminance, 120, and full saturation.
    EXPECT_EQ(rgbToHls(QColor(255, 0, 0)), (Hls{0, 120, 240}));
    EXPECT_EQ(rgbToHls(QColor(0, 255, 0)), (Hls{80, 120, 240}));
    // White has no hue of its own. The conversion reports 160 for it, with saturation 0.
    EXPECT_EQ(rgbToHls(QColor(255, 255, 255)), (Hls{160, 240, 0}));
    EXPECT_EQ(hlsToRgb(Hls{0, 120, 240}), QColor(255, 0, 0));
    EXPECT_EQ(hlsToRgb(Hls{160, 120, 240}), QColor(0, 0, 255));
}

// ---- worksheet cells -------------------------------------------------------

struct PlanilhaCase {
    const char* name;
    // In the cases below the values stand for selected row, odd row, the column's header colour if
    // it has one, and the status text.
    PlanilhaCell cell;
    QColor background;
    QColor text;
};

class PlanilhaColours : public ::testing::TestWithParam<PlanilhaCase> {};

TEST_P(PlanilhaColours, Decide) {
    const PlanilhaCase& c = GetParam();
    // The rules depend on this small struct alone, so they are checked without a grid or a
    // painter.
    const CellColors got = planilhaCellColors(c.cell);
    // Compared exactly, without near(): the expected tints come from the same function that the
    // rule uses.
    EXPECT_EQ(got.background, c.background) << got.background.name().toStdString();
    EXPECT_EQ(got.text, c.text) << got.text.name().toStdString();
}

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kOdd(244, 244, 244);
// The same colour as #0078F0.
const QColor kSelection(0, 120, 240);
const QColor kEditable("#FEE789");

// Selection comes first: it sets both colours and overrides the tint and the red of a blocked row.
// Otherwise the background follows the column colour and the odd or even row, and the status
// decides only the text. The status must match to the letter, so "bloqueado" in small letters
// stays black.
INSTANTIATE_TEST_SUITE_P(
    Rules, PlanilhaColours,
    ::testing::Values(
        PlanilhaCase{"even_plain_column_white", {false, false, std::nullopt, "Desbloqueado"}, kWhite, kBlack},
        PlanilhaCase{"odd_plain_column_F4F4F4", {false, true, std::nullopt, "Desbloqueado"}, kOdd, kBlack},
        PlanilhaCase{"odd_coloured_column_85", {false, true, kEditable, "Desbloqueado"},
                     CorComLuminosidade(kEditable, 85), kBlack},
        PlanilhaCase{"even_coloured_column_90", {false, false, kEditable, "Desbloqueado"},
                     CorComLuminosidade(kEditable, 90), kBlack},
        PlanilhaCase{"blocked_red_text_on_tint", {false, true, QColor("#9FCFFF"), "Bloqueado"},
                     CorComLuminosidade(QColor("#9FCFFF"), 85), kRed},
        PlanilhaCase{"blocked_red_text_plain", {false, false, std::nullopt, "Bloqueado"}, kWhite, kRed},
        PlanilhaCase{"blocked_only_when_exact", {false, false, std::nullopt, "bloqueado"}, kWhite, kBlack},
        PlanilhaCase{"selected_row_keeps_selection_colours", {true, true, kEditable, "Desbloqueado"}, kSelection,
                     kWhite},
        PlanilhaCase{"selected_blocked_row_not_red", {true, false, std::nullopt, "Bloqueado"}, kSelection, kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- history cells ---------------------------------------------------------

struct HistoricoCase {
    const char* name;
    // The values are selected row, odd row and whether the cell belongs to the seleciona column.
    HistoricoCell cell;
    QColor background;
    QColor text;
};

class HistoricoColours : public ::testing::TestWithParam<HistoricoCase> {};

TEST_P(HistoricoColours, Decide) {
    const HistoricoCase& c = GetParam();
    const CellColors got = historicoCellColors(c.cell);
    EXPECT_EQ(got.background, c.background) << got.background.name().toStdString();
    EXPECT_EQ(got.text, c.text);
}

// The seleciona column has one fixed colour for odd rows and one for even rows. These are not the
// worksheet's tints: the odd one is the full #FEE789, which the worksheet would lighten to 85. A
// selected row overrides both.
INSTANTIATE_TEST_SUITE_P(
    Rules, HistoricoColours,
    ::testing::Values(HistoricoCase{"even_row", {false, false, false}, kWhite, kBlack},
                      HistoricoCase{"odd_row", {false, true, false}, kOdd, kBlack},
                      HistoricoCase{"seleciona_on_odd_row", {false, true, true}, QColor(254, 231, 137), kBlack},
                      HistoricoCase{"seleciona_on_even_row", {false, false, true}, QColor(255, 244, 204), kBlack},
                      HistoricoCase{"selected_row", {true, true, false}, kSelection, kWhite},
                      HistoricoCase{"selected_row_seleciona", {true, false, true}, kSelection, kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
