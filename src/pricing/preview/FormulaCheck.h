#pragma once
// "Testar Fórmula": a child table's formula evaluated over the variables of
// one product, as the repricing evaluates it, on a workbook of its own. The
// formula is never written back.
#include "pricing/formula/PriceFormulas.h"

#include <optional>
#include <string>

namespace pricing {

struct ResultadoTesteFormula {
    std::optional<double> preco;   // the price, when there is one
    std::string erro;              // why there is none: the syntax message or the error value
    // Where the syntax fails: 1-based, in the formula on one line; 0 when it
    // does not fail there.
    int posicaoSintaxe = 0;
    std::string formulaLinha;      // the formula as evaluated (JuntaLinhas)
};

ResultadoTesteFormula TestaFormula(const LinhaFormula& linha);

}  // namespace pricing
