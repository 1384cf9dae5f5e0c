#pragma once
// The confirmation of "Aplicar &Preços" with the margin limits in force
// (ScreenInputs::limites): when selected rows lie outside them, the question
// counts and names them and offers to apply every row, to apply the rows
// inside only, or to go back to the worksheet showing the rows outside.
#include "pricing/PricingContext.h"
#include "pricing/limits/VerificacaoLimites.h"

#include <string>
#include <vector>

namespace pricing {

enum class EscolhaLimites { AplicarTodos, AplicarDentro, Voltar };

// How the user answers that question: the screen asks with a message box of
// three buttons and filters its grid, the CLI answers from its options.
class DecisaoLimites {
public:
    virtual ~DecisaoLimites() = default;
    // Asked in place of the plain confirmation; `texto` is the question.
    virtual EscolhaLimites escolhe(const std::string& texto, const ForaDosLimites& fora) = 0;
    // After "Voltar": shows the rows outside.
    virtual void mostraForaDosLimites(const ForaDosLimites& fora) = 0;
};

// The rows named one per line in the question, at most.
inline constexpr int kLinhasNomeadas = 10;

// The question: `pergunta`, then the count of the rows outside and the first
// of them named ("... e mais N produtos.").
std::string PerguntaComLimites(const std::string& pergunta, const ForaDosLimites& fora);

// Asks `pergunta` as the application's confirmation. Without limits, or with
// every selected row inside them, that is the plain Yes/No question of
// ctx.messages. Otherwise ctx.decisaoLimites chooses (without one, the plain
// question with the rows named: Yes applies every row). False when the
// application must not go on (also when the rows inside are chosen and there
// is none: a warning says so). `deixadas` receives the worksheet rows to leave
// out.
bool ConfirmaAplicacao(PricingContext& ctx, const std::string& pergunta, std::vector<int>& deixadas);

}  // namespace pricing
