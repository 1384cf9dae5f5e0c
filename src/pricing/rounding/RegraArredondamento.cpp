#include "pricing/rounding/RegraArredondamento.h"

#include "platform/text/Numbers.h"
#include "platform/text/Rounding.h"

#include <cmath>
#include <limits>

namespace pricing {

namespace {

// The largest step or ending accepted: keeps every sum of the rule far inside 64 bits.
constexpr std::int64_t kValorMaximo = std::int64_t{1000000000} * RegraArredondamento::kEscala;

}  // namespace

RegraArredondamento::RegraArredondamento(std::int64_t passo, std::int64_t terminacao, DirecaoArredondamento direcao)
    : passo_(passo), terminacao_(terminacao), direcao_(direcao) {
    if (passo_ <= 0)
        throw RegraArredondamentoInvalida("O passo do arredondamento deve ser maior que zero.");
    if (passo_ > kValorMaximo)
        throw RegraArredondamentoInvalida("O passo do arredondamento é grande demais.");
    if (terminacao_ < 0 || terminacao_ >= passo_)
        throw RegraArredondamentoInvalida("O final do arredondamento deve ser menor que o passo.");
}

std::int64_t RegraArredondamento::leValor(std::string_view texto, char separador, const std::string& oQue) {
    const std::string t = text::trim(texto);
    const auto invalido = [&] {
        return RegraArredondamentoInvalida(oQue + " do arredondamento \"" + t +
                                           "\" não é um valor válido (use até quatro casas decimais).");
    };
    if (t.empty())
        throw invalido();
    std::int64_t inteiro = 0;
    std::int64_t decimos = 0;
    int casas = 0;
    bool separou = false;
    bool algarismo = false;
    for (char c : t) {
        if (c == separador && !separou) {
            separou = true;
            continue;
        }
        if (c < '0' || c > '9')
            throw invalido();
        algarismo = true;
        const int d = c - '0';
        if (!separou) {
            if (inteiro > kValorMaximo / RegraArredondamento::kEscala)
                throw invalido();
            inteiro = inteiro * 10 + d;
        } else if (casas < 4) {
            decimos = decimos * 10 + d;
            ++casas;
        } else if (d != 0) {
            throw invalido();   // a fifth decimal that matters
        }
    }
    if (!algarismo)
        throw invalido();
    for (; casas < 4; ++casas)
        decimos *= 10;
    return inteiro * RegraArredondamento::kEscala + decimos;
}

RegraArredondamento RegraArredondamento::le(std::string_view passo, std::string_view terminacao,
                                            DirecaoArredondamento direcao, char separador) {
    const std::int64_t p = leValor(passo, separador, "O passo");
    const std::int64_t e = text::trim(terminacao).empty() ? 0 : leValor(terminacao, separador, "O final");
    return RegraArredondamento(p, e, direcao);
}

std::int64_t RegraArredondamento::aplicaEscalado(std::int64_t valor) const {
    if (valor <= 0)
        return valor;
    // The candidates k x passo + terminacao, k >= 0, that are positive: with
    // no ending the first is the step itself.
    const std::int64_t primeiro = terminacao_ > 0 ? terminacao_ : passo_;
    if (valor <= primeiro)
        return primeiro;   // nothing lies below it: every direction takes the first
    const std::int64_t abaixo = (valor - terminacao_) / passo_ * passo_ + terminacao_;
    if (abaixo == valor)
        return valor;
    const std::int64_t acima = abaixo + passo_;
    switch (direcao_) {
    case DirecaoArredondamento::Acima:
        return acima;
    case DirecaoArredondamento::Abaixo:
        return abaixo;
    case DirecaoArredondamento::Proximo:
        break;
    }
    return valor - abaixo < acima - valor ? abaixo : acima;
}

double RegraArredondamento::aplica(double preco) const {
    if (!std::isfinite(preco) || std::fabs(preco) >= kPrecoMaximo)
        throw RegraArredondamentoInvalida("O preço " + text::formatNumber(preco) +
                                          " está fora da faixa do arredondamento.");
    if (preco <= 0)
        return preco;
    // The price at four decimals, as the worksheet shows it; that decimal
    // value times 10^4 is a whole number the product lands next to.
    const double quatroCasas = text::roundDecimal(preco, 4);
    const auto escalado = static_cast<std::int64_t>(std::llround(quatroCasas * static_cast<double>(kEscala)));
    if (escalado <= 0)
        return preco;   // below a ten-thousandth: nothing the rule can place
    const std::int64_t resultado = aplicaEscalado(escalado);
    if (resultado == escalado && quatroCasas == preco)
        return preco;
    return static_cast<double>(resultado) / static_cast<double>(kEscala);
}

std::optional<double> RegraArredondamento::aplica(std::optional<double> preco) const {
    if (!preco)
        return preco;
    return aplica(*preco);
}

std::string textoEscalado(std::int64_t valor) {
    const bool negativo = valor < 0;
    const std::uint64_t v = negativo ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor);
    char decimais[5];
    std::uint64_t resto = v % RegraArredondamento::kEscala;
    for (int i = 3; i >= 0; --i, resto /= 10)
        decimais[i] = static_cast<char>('0' + resto % 10);
    int casas = 4;
    while (casas > 2 && decimais[casas - 1] == '0')
        --casas;
    std::string out;
    if (negativo)
        out += '-';
    out += std::to_string(v / RegraArredondamento::kEscala);
    out += '.';
    out.append(decimais, static_cast<size_t>(casas));
    return out;
}

std::optional<DirecaoArredondamento> direcaoDaPalavra(std::string_view palavra) {
    if (palavra == "nearest")
        return DirecaoArredondamento::Proximo;
    if (palavra == "up")
        return DirecaoArredondamento::Acima;
    if (palavra == "down")
        return DirecaoArredondamento::Abaixo;
    return std::nullopt;
}

std::string_view palavraDaDirecao(DirecaoArredondamento direcao) {
    switch (direcao) {
    case DirecaoArredondamento::Proximo: return "nearest";
    case DirecaoArredondamento::Acima: return "up";
    case DirecaoArredondamento::Abaixo: return "down";
    }
    return "nearest";
}

}  // namespace pricing
