// The formula workbook: names bound to cells, values and formulas, explicit
// recalculation, and the rules for reading a name's cell as a number.
#include "platform/formula/Workbook.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace {

using formula::CellAddress;
using formula::SyntaxError;
using formula::Value;
using formula::Workbook;
using formula::WorkbookError;

class WorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.addName("preco_base", "Sheet1!$B$8");
        book.addName("percentual_margem", "Sheet1!$B$3");
        book.addName("valor", "Sheet1!$B$12");
    }
    // The message of the failure of reading valor as a number.
    std::string readingFailure() {
        try {
            book.nameAsNumber("valor");
        } catch (const WorkbookError& e) {
            return e.what();
        }
        return "(no failure)";
    }
    testsupport::LocaleGuard locale{testsupport::LocaleGuard::dotDecimal()};
    Workbook book;
};

TEST_F(WorkbookTest, NamesAreFoundWithoutRegardToCase) {
    EXPECT_EQ(book.findName("preco_base"), 0);
    EXPECT_EQ(book.findName("VALOR"), 2);
    EXPECT_EQ(book.findName("Percentual_Margem"), 1);
    EXPECT_LT(book.findName("frete_kg"), 0);
    EXPECT_EQ(book.nameReference(0), "Sheet1!$B$8");
    const CellAddress cell = book.nameCell(0);
    EXPECT_EQ(cell.sheet, 0);
    EXPECT_EQ(cell.column, 1);
    EXPECT_EQ(cell.row, 8);
}

TEST_F(WorkbookTest, AddingABadNameOrReferenceFails) {
    EXPECT_THROW(book.addName("PRECO_BASE", "Sheet1!$B$20"), WorkbookError);   // already defined
    EXPECT_THROW(book.addName("B9", "Sheet1!$B$9"), WorkbookError);            // a cell, not a name
    EXPECT_THROW(book.addName("TRUE", "Sheet1!$B$9"), WorkbookError);
    EXPECT_THROW(book.addName("dois nomes", "Sheet1!$B$9"), WorkbookError);
    EXPECT_THROW(book.addName("frete", "Sheet1!$B$"), WorkbookError);
    EXPECT_THROW(book.addName("frete", "Plan2!$B$9"), WorkbookError);
    EXPECT_LT(book.findName("frete"), 0);
}

TEST_F(WorkbookTest, FormulaReadsOtherNamesCells) {
    book.setNameValue("preco_base", 10);
    book.setNameValue("percentual_margem", 20);
    book.setNameFormula("valor", "=Preco_Base*(1+PERCENTUAL_MARGEM/100)");
    book.recalculate();
    EXPECT_EQ(book.nameAsNumber("valor"), 12);
    EXPECT_EQ(book.cellFormula(book.nameCell(2)), "=Preco_Base*(1+PERCENTUAL_MARGEM/100)");
}

TEST_F(WorkbookTest, FormulaReadsCellsByAddress) {
    book.setNameValue("preco_base", 10);
    book.setNameFormula("valor", "B8*2+Sheet1!$B$8+'Sheet1'!B8+C9");
    EXPECT_EQ(book.nameAsNumber("valor"), 40);   // C9 is blank: 0
}

TEST_F(WorkbookTest, FormulaCellsReadFormulaCells) {
    book.addName("margem_real", "Sheet1!$B$4");
    book.setNameValue("preco_base", 10);
    book.setNameFormula("margem_real", "percentual_margem+5");
    book.setNameValue("percentual_margem", 15);
    book.setNameFormula("valor", "preco_base*(1+margem_real/100)");
    EXPECT_EQ(book.nameAsNumber("valor"), 12);
}

TEST_F(WorkbookTest, RecalculatingWithoutChangesDoesNoWork) {
    book.setNameValue("preco_base", 10);
    book.setNameFormula("valor", "preco_base*2");
    for (int i = 0; i < 11; ++i)
        book.recalculate();
    EXPECT_EQ(book.statistics().calculations, 1u);
    EXPECT_EQ(book.statistics().formulaEvaluations, 1u);
    book.setNameValue("preco_base", 11);
    book.recalculate();
    book.recalculate();
    EXPECT_EQ(book.statistics().calculations, 2u);
    EXPECT_EQ(book.nameAsNumber("valor"), 22);
}

TEST_F(WorkbookTest, ColouringACellIsNotAChange) {
    book.setNameFormula("valor", "1");
    book.recalculate();
    book.setCellFontColor({0, 0, 12}, formula::fontBlue);
    book.recalculate();
    EXPECT_EQ(book.statistics().calculations, 1u);
    EXPECT_EQ(book.cellFontColor({0, 0, 12}), formula::fontBlue);
    EXPECT_EQ(book.cellFontColor({0, 0, 13}), std::nullopt);
}

TEST_F(WorkbookTest, TheSameFormulaTextIsParsedOnce) {
    for (int row = 0; row < 5; ++row) {
        book.clearSheet(0);
        book.setNameValue("preco_base", row);
        book.setNameFormula("valor", "preco_base*3");
        EXPECT_EQ(book.nameAsNumber("valor"), row * 3);
    }
    EXPECT_EQ(book.statistics().compilations, 1u);
}

TEST_F(WorkbookTest, ARefusedFormulaLeavesTheCellAsItWasAndIsRefusedAgainFromTheCache) {
    book.setNameFormula("valor", "7");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            book.setNameFormula("valor", "preco_base*(1+");
            FAIL() << "accepted";
        } catch (const SyntaxError& e) {
            EXPECT_STREQ(e.what(), "Erro de sintaxe na posição 15 da fórmula: a fórmula termina antes do esperado");
            EXPECT_EQ(e.position(), 15);
        }
    }
    EXPECT_EQ(book.statistics().compilations, 2u);
    EXPECT_EQ(book.cellFormula(book.nameCell(2)), "7");
    EXPECT_EQ(book.nameAsNumber("valor"), 7);
}

TEST_F(WorkbookTest, ClearingASheetEmptiesCellsAndKeepsNames) {
    book.setCellText({0, 0, 8}, "preco_base:");
    book.setCellFontColor({0, 0, 8}, formula::fontBlue);
    book.setNameValue("preco_base", 10);
    book.setNameFormula("valor", "preco_base");
    EXPECT_EQ(book.nameAsNumber("valor"), 10);
    book.clearSheet(0);
    EXPECT_TRUE(book.cellValue({0, 0, 8}).isEmpty());
    EXPECT_EQ(book.cellFontColor({0, 0, 8}), std::nullopt);
    EXPECT_TRUE(book.cellValue({0, 1, 8}).isEmpty());
    EXPECT_EQ(book.cellFormula({0, 1, 12}), "");
    EXPECT_EQ(book.findName("preco_base"), 0);
    EXPECT_EQ(readingFailure(), "'valor' não tem fórmula nem valor");
}

TEST_F(WorkbookTest, UnknownNamesAreRefusedByTheOperations) {
    EXPECT_THROW(book.setNameValue("frete_kg", 1), WorkbookError);
    EXPECT_THROW(book.setNameFormula("frete_kg", "1"), WorkbookError);
    EXPECT_THROW(book.nameAsNumber("frete_kg"), WorkbookError);
    EXPECT_THROW(book.clearSheet(1), WorkbookError);
    EXPECT_THROW(book.setCellText({0, -1, 1}, "x"), WorkbookError);
}

struct Reading {
    const char* name;
    const char* formula;
    double number;          // when `failure` is empty
    const char* failure;
};
void PrintTo(const Reading& c, std::ostream* os) { *os << c.name; }


class ReadingValor : public WorkbookTest, public ::testing::WithParamInterface<Reading> {};

TEST_P(ReadingValor, FollowsTheReadingRules) {
    const Reading& r = GetParam();
    text::setFormatSettings(text::FormatSettings::brazilian());   // restored by the fixture's guard
    book.setNameValue("preco_base", 10);
    if (*r.formula)
        book.setNameFormula("valor", r.formula);
    for (int i = 0; i < 11; ++i)
        book.recalculate();
    if (*r.failure)
        EXPECT_EQ(readingFailure(), r.failure);
    else
        EXPECT_EQ(book.nameAsNumber("valor"), r.number);
}

const Reading readings[] = {
    {"Number", "preco_base*1.5", 15, ""},
    {"TextInTheLocale", "\"12,5\"", 12.5, ""},
    {"NumberMadeText", "preco_base/4&\"\"", 2.5, ""},
    {"TextThatIsNotANumber", "\"abc\"", 0, ""},
    {"BlankCellShowsZero", "percentual_margem", 0, ""},
    {"NoFormula", "", 0, "'valor' não tem fórmula nem valor"},
    {"TruthValue", "preco_base>5", 0, "O resultado da fórmula é o valor lógico VERDADEIRO, não um número"},
    {"DivisionByZero", "preco_base/0", 0, "A fórmula resulta no erro #DIV/0! (divisão por zero)"},
    {"UnknownName", "preco*2", 0, "Nome desconhecido na fórmula: preco"},
    {"UnknownNames", "preco_bse*percentual_margm+preco", 0, "Nomes desconhecidos na fórmula: preco_bse, percentual_margm, preco"},
    {"UnknownFunctionAndName", "ARREDONDA(preco_bse,2)", 0,
     "Nome desconhecido na fórmula: preco_bse; Função desconhecida na fórmula: ARREDONDA"},
    {"NameErrorWritten", "#NAME?", 0, "A fórmula resulta no erro #NAME? (nome desconhecido)"},
    {"ReadsItself", "valor+1", 0, "A fórmula depende do próprio resultado (referência circular)"},
};
INSTANTIATE_TEST_SUITE_P(Workbook, ReadingValor, ::testing::ValuesIn(readings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookTest, TextsLongerThanACellHoldsAreAnError) {
    // Each cell doubles the text of the one before: 63 * 2^i characters.
    book.addName("texto0", "Sheet1!$C$1");
    book.setNameFormula("texto0", "\"" + std::string(63, 'x') + "\"");
    for (int i = 1; i <= 10; ++i) {
        const std::string previous = "texto" + std::to_string(i - 1);
        book.addName("texto" + std::to_string(i), "Sheet1!$C$" + std::to_string(i + 1));
        book.setNameFormula("texto" + std::to_string(i), previous + "&" + previous);
    }
    EXPECT_EQ(book.nameValue("texto9").asText().size(), 63u * 512);   // 32256: still fits
    EXPECT_EQ(formula::describe(book.nameValue("texto10")), "error #VALUE!");
}

TEST_F(WorkbookTest, ACycleThroughAnotherCellIsAnError) {
    book.setNameFormula("preco_base", "valor*2");
    book.setNameFormula("valor", "preco_base+1");
    EXPECT_THROW(book.nameAsNumber("valor"), WorkbookError);
    EXPECT_TRUE(book.nameValue("preco_base").isError());
}

}  // namespace
