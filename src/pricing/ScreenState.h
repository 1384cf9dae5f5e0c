#pragma once
// The state the pricing screen keeps beside its worksheet, and the values of
// its inputs that the logic reads and writes. The screen copies its widgets
// into ScreenInputs before calling the logic and back afterwards; the CLI and
// the tests fill them directly.
#include "pricing/limits/LimitesMargem.h"
#include "pricing/rounding/RegraArredondamento.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pricing {

// The reference table and company a worksheet was loaded with, and the
// table's number and description as they were shown then.
struct PlanilhaCarregada {
    double sequencialTabelaPreco = 0;
    double empresa = 0;
    double numeroTabela = 0;
    std::string descricaoTabela;
};

struct ScreenState {
    // Company of the chosen warehouse; scopes every company statement of the screen.
    double vEmpresaAlmoxarifado = 0;
    // SEQUENCIAL_TABELA_PRECO of the chosen reference table; 0 for none.
    double vSequencialTabelaPreco = 0;
    // NUMERO_TABELA of that table, read when it was chosen; 0 for none.
    double vNumeroTabela = 0;
    // What the worksheet holds; applying and previewing act on it, not on
    // what the fields name now.
    PlanilhaCarregada vPlanilhaCarregada;
    // The worksheet was edited or recalculated since it was loaded.
    bool Alteracao = false;
    // The reference table's formulas are marked valid.
    bool vFormulaValida = false;
    // During an application of prices: a child table was updated.
    bool vAtualizouFilha = false;
    // During a repricing of child tables: the child table and its AJUSTE_PRECO key.
    double tabela_preco = 0;
    double vid_ajuste_preco = 0;
};

// A numeric edit without decimals (edtAlmoxarifado, edtNumeroTabela): its
// plain text and the value computed from it. The logic reads the text where
// the screen tests what was typed and the value where it uses the number.
struct NumEditInput {
    std::string text;
    double value = 0;

    // Text and value of a whole number, as the edit shows it while focused.
    void setValue(double v);
    // A typed text; the value is what the edit reads from it (0 when it holds no number).
    void setText(std::string t);
    void clear() { text.clear(); value = 0; }
    // The number the text holds as typed, 0 when it holds none.
    double textAsNumber() const;
};

// Captions of cbBaseCalculo by item index; the index is the base code.
inline constexpr std::array<std::string_view, 4> kBaseCalculoCaptions = {
    "Preço Tabela Referencia", "Última Entrada", "CMP", "Última Compra"};
// Captions of cbAgrupamento by item index.
inline constexpr std::array<std::string_view, 2> kAgrupamentoCaptions = {"Familia / Grupo", "Linha de Produto"};

inline constexpr std::string_view kNenhum = "<Nenhum>";

struct ScreenInputs {
    NumEditInput edtAlmoxarifado;
    NumEditInput edtNumeroTabela;
    int edtMedia = 3;            // averaging period in months, at least 1
    int cbBaseCalculo = 1;       // base code: item index of kBaseCalculoCaptions
    double edtMargem = 0;        // percent, as typed (12,5 is 12.5)
    int cbAgrupamento = 0;       // item index of kAgrupamentoCaptions; -1 when none is chosen
    double Data = 0;             // history period, days since 1899-12-30
    double DataFinal = 0;
    std::string lblDescAlmoxarifado = std::string(kNenhum);
    std::string lblTabelaPreco = std::string(kNenhum);
    // "Arredondamento": the rule that an adjusted price taken from the
    // calculated one goes through; none keeps the calculated price as it is.
    std::optional<RegraArredondamento> arredondamento;
    // The limits of the adjusted margin and the below-cost guard that the
    // application of prices holds the selected rows to; none by default.
    LimitesMargem limites;

    // The caption of the base choice in force ("" outside the list).
    std::string baseCalculoCaption() const;
};

// The screen's caption, the title of some of its messages.
inline constexpr std::string_view kScreenCaption = "Precificação Produtos";

}  // namespace pricing
