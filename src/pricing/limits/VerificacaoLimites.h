#pragma once
// The selected rows outside the margin limits, as the confirmation of the
// application names them.
#include "pricing/PricingContext.h"
#include "pricing/limits/LimitesMargem.h"

#include <string>
#include <vector>

namespace pricing {

struct LinhaForaDosLimites {
    int linha = -1;                  // worksheet row
    double sequencialItemPreco = 0;
    std::string codigoProduto, descricaoProduto;
    double ajustado = 0, baseCalculo = 0, margemAjustada = 0;
    MotivoForaDosLimites motivo = MotivoForaDosLimites::AbaixoDoCusto;
};

struct ForaDosLimites {
    std::vector<LinhaForaDosLimites> linhas;   // in the grid's order
    int abaixoDoCusto = 0, abaixoDaMinima = 0, acimaDaMaxima = 0;

    bool vazio() const { return linhas.empty(); }
    // "12 produtos abaixo do custo, 3 acima da margem máxima".
    std::string resumo() const;
    // The worksheet rows, for a filter of the grid.
    std::vector<int> linhasDaPlanilha() const;
};

// The selected admitted rows outside `limites`, read as the grid shows them
// (AJUSTADO, BASE_CALCULO, MARGEM_AJUSTADA).
ForaDosLimites VerificaLimites(PricingContext& ctx, const LimitesMargem& limites);

// One line naming a row: "100073 - ARROZ TIPO 1 5KG: Ajustado 9,99, Base
// 10,50, Marg.Aj. -4,8571% (abaixo do custo)", numbers in the locale.
std::string descreveLinha(const LinhaForaDosLimites& linha);

}  // namespace pricing
