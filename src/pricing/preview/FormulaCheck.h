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
    // The price as the formula engine writes a number: 15 significant digits,
    // the locale's decimal separator ("43,5225", not 43.52250000000001).
    std::string textoPreco;
    std::string erro;              // why there is none: the syntax message or the error value
    // Where the syntax fails: 1-based, in the formula on one line; 0 when it
    // does not fail there.
    int posicaoSintaxe = 0;
    std::string formulaLinha;      // the formula as evaluated (JuntaLinhas)
};

ResultadoTesteFormula TestaFormula(const LinhaFormula& linha);

}  // namespace pricing
