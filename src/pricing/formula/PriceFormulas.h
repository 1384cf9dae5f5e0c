#pragma once
// Price formulas of child tables, evaluated on the screen's formula workbook.
//
// The workbook's first worksheet holds one cell per variable in column B,
// each reachable by a defined name; the price is the cell of `valor`, whose
// formula is the child table's. One row of the child-item statement is
// priced by CalculaPrecoFormula: PreparaPlanilhaFormula, CarregaVariaveis,
// eleven recalculations, reading `valor`.
#include "data/Messages.h"
#include "platform/db/Statement.h"
#include "platform/formula/Workbook.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace pricing {

// One variable: its name in the workbook, its row in column B, and the
// child-item column it is loaded from (empty for `valor`, the price).
struct VariavelFormula {
    std::string_view nome;
    int linha;
    std::string_view coluna;
};

// The sixteen variables in row order.
std::span<const VariavelFormula> variaveisFormula();
inline constexpr std::string_view nomeValor = "valor";

// The text on one line: each line trimmed and followed by one space, the
// whole trimmed. Lines end at CR, LF or CR LF; "a\n\nb" gives "a  b".
std::string JuntaLinhas(std::string_view texto);

// Defines `nome` for the cell `coluna``linha` of worksheet `planilha` (an
// absolute reference such as "Sheet1!$B$8"); writes "nome:" in blue at column
// `colunaRotulo` (from 0) of the same row unless it is -1; gives the cell
// `formula` (through JuntaLinhas) when not empty and `valor` when not 0.
void DefineNome(formula::Workbook& xls, int planilha, const std::string& nome, const std::string& coluna, int linha,
                int colunaRotulo, const std::string& formula, double valor);

// Empties the first worksheet and defines whichever of the sixteen names the
// workbook does not define yet.
void PreparaPlanilhaFormula(formula::Workbook& xls);

// What the formula of one product needs, read from a child-item row or given
// directly (the CLI, the formula check).
struct LinhaFormula {
    // Indexed like variaveisFormula(); the entry of `valor` is not used.
    std::array<double, 16> valores{};
    std::string formula;
    std::string codigoProduto;   // for the message of a refused formula
    std::string numeroTabela;

    // Reads the current row of the child-item statement; null columns are 0.
    static LinhaFormula daLinha(const db::Statement& q);
    // The value of a variable by name, without regard to case; throws
    // std::invalid_argument for a name that is not one of the fifteen.
    double& valor(std::string_view nome);
    double precoBase() const;
};

// Gives each of the fifteen variables its value from `linha`.
void CarregaValores(formula::Workbook& xls, const LinhaFormula& linha);

// Loads the fifteen variables of the row and sets the formula of `valor`:
// the row's formula, or its PRECO_BASE when the formula is blank. A formula
// the workbook refuses is shown as an error with OK and leaves `valor`
// without formula and value; this function then returns normally.
void CarregaVariaveis(formula::Workbook& xls, db::Statement& q, data::Messages& messages);
void CarregaVariaveis(formula::Workbook& xls, const LinhaFormula& linha, data::Messages& messages);

// The price: the number `valor` holds (see formula::Workbook::nameAsNumber).
// Throws formula::WorkbookError with the workbook's message when there is none.
double LeValor(formula::Workbook& xls);

// The whole evaluation of one row: prepare, load, recalculate eleven times,
// read `valor`.
double CalculaPrecoFormula(formula::Workbook& xls, db::Statement& q, data::Messages& messages);
double CalculaPrecoFormula(formula::Workbook& xls, const LinhaFormula& linha, data::Messages& messages);

}  // namespace pricing
