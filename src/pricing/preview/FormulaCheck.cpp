#include "pricing/preview/FormulaCheck.h"

#include "platform/formula/Coerce.h"
#include "platform/formula/Formula.h"
#include "platform/text/Numbers.h"

namespace pricing {

namespace {

// Keeps the last error instead of showing it.
class KeptMessages final : public data::Messages {
public:
    bool present(data::MessageKind kind, const std::string& text, const std::string&) override {
        if (kind == data::MessageKind::Error)
            last = text;
        return false;
    }
    std::string last;
};

}  // namespace

ResultadoTesteFormula TestaFormula(const LinhaFormula& linha) {
    ResultadoTesteFormula r;
    r.formulaLinha = JuntaLinhas(linha.formula);
    formula::Workbook xls;
    if (!text::trim(linha.formula).empty()) {
        // The syntax first, for its position; the evaluation below sets it again.
        PreparaPlanilhaFormula(xls);
        try {
            xls.setNameFormula(nomeValor, r.formulaLinha);
        } catch (const formula::SyntaxError& e) {
            r.erro = e.what();
            r.posicaoSintaxe = e.position();
            return r;
        }
    }
    KeptMessages messages;
    try {
        r.preco = CalculaPrecoFormula(xls, linha, messages);
        r.textoPreco = formula::toText(formula::Value::number(*r.preco));
    } catch (const std::exception& e) {
        r.erro = messages.last.empty() ? e.what() : messages.last;
    }
    return r;
}

}  // namespace pricing
