#pragma once
// The rounding rule of the adjusted prices: a step (0.01, 0.05, 0.10, 1...),
// an optional ending E (0 <= E < step) and a direction. The prices it gives
// are k x step + E, k a whole number >= 0, and always positive:
//   nearest  the nearest such value, ties going up;
//   up       the nearest at or above the price;
//   down     the nearest at or below the price, or the smallest such value
//            when none lies below.
// Without an ending (E = 0) these are the positive multiples of the step.
//
// Arithmetic is exact: amounts are whole ten-thousandths, the four decimals
// the reference table keeps of a price and the worksheet shows. A price is
// first read to four decimals, as the user sees it ("Calculado" 10,7850 goes
// up to 10,79 with a step of 0,01 whatever binary digits lie behind it); a
// price already on the rule comes back unchanged, and so does a price that is
// zero, negative or empty.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pricing {

enum class DirecaoArredondamento { Proximo, Acima, Abaixo };

// A step, an ending or a direction that cannot make a rule; the message is
// the user's, in Portuguese.
class RegraArredondamentoInvalida : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class RegraArredondamento {
public:
    // Whole ten-thousandths in one unit of money.
    static constexpr std::int64_t kEscala = 10000;
    // Prices from here on are refused: their ten-thousandths leave the exact range.
    static constexpr double kPrecoMaximo = 1e14;

    // `passo` > 0 and 0 <= `terminacao` < `passo`, in ten-thousandths;
    // RegraArredondamentoInvalida otherwise.
    RegraArredondamento(std::int64_t passo, std::int64_t terminacao, DirecaoArredondamento direcao);

    // Reads a rule from text: amounts written with `separador` as the
    // decimal separator, at most four decimals (trailing zeros aside), no
    // sign or grouping; an empty ending is none. RegraArredondamentoInvalida
    // for anything else.
    static RegraArredondamento le(std::string_view passo, std::string_view terminacao, DirecaoArredondamento direcao,
                                  char separador = '.');
    // An amount of text as ten-thousandths (the reading of `le`).
    static std::int64_t leValor(std::string_view texto, char separador, const std::string& oQue);

    std::int64_t passo() const { return passo_; }
    std::int64_t terminacao() const { return terminacao_; }
    DirecaoArredondamento direcao() const { return direcao_; }

    // The rule on ten-thousandths: `valor` <= 0 comes back as it is.
    std::int64_t aplicaEscalado(std::int64_t valor) const;
    // The rule on a price. Throws RegraArredondamentoInvalida for a price of
    // kPrecoMaximo or more, or one that is not finite.
    double aplica(double preco) const;
    // The same, keeping an empty price empty.
    std::optional<double> aplica(std::optional<double> preco) const;

    bool operator==(const RegraArredondamento&) const = default;

private:
    std::int64_t passo_;
    std::int64_t terminacao_;
    DirecaoArredondamento direcao_;
};

// Ten-thousandths as text with '.' and the decimals needed, at least two
// ("1.00", "0.05", "0.0125").
std::string textoEscalado(std::int64_t valor);

// "nearest", "up", "down" (the CLI's words); nullopt for another word.
std::optional<DirecaoArredondamento> direcaoDaPalavra(std::string_view palavra);
std::string_view palavraDaDirecao(DirecaoArredondamento direcao);

}  // namespace pricing
