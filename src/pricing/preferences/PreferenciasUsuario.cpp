#include "pricing/preferences/PreferenciasUsuario.h"

#include "platform/text/Numbers.h"

namespace pricing {

namespace {

constexpr const char* kPasso = "arredondamento/passo";
constexpr const char* kFinal = "arredondamento/final";
constexpr const char* kDirecao = "arredondamento/direcao";
constexpr const char* kMinima = "limites/margemMinima";
constexpr const char* kMaxima = "limites/margemMaxima";
constexpr const char* kCusto = "limites/abaixoDoCusto";

std::optional<RegraArredondamento> leArredondamento(const data::UserSettings& settings) {
    const auto passo = settings.value(kPasso);
    if (!passo)
        return std::nullopt;
    const auto direcao = direcaoDaPalavra(settings.value(kDirecao).value_or("nearest"));
    if (!direcao)
        return std::nullopt;
    try {
        return RegraArredondamento::le(*passo, settings.value(kFinal).value_or(""), *direcao);
    } catch (const RegraArredondamentoInvalida&) {
        return std::nullopt;   // not a rule any more: the screen starts without one
    }
}

std::optional<double> leNumero(const data::UserSettings& settings, const char* key) {
    const auto texto = settings.value(key);
    return texto ? text::parseNumberInvariant(*texto) : std::nullopt;
}

std::optional<std::string> textoNumero(const std::optional<double>& v) {
    return v ? std::optional(text::formatNumberInvariant(*v)) : std::nullopt;
}

}  // namespace

PreferenciasUsuario lePreferencias(const data::UserSettings& settings) {
    PreferenciasUsuario p;
    p.arredondamento = leArredondamento(settings);
    p.limites.margemMinima = leNumero(settings, kMinima);
    p.limites.margemMaxima = leNumero(settings, kMaxima);
    p.limites.abaixoDoCusto = settings.value(kCusto) == "1";
    return p;
}

void gravaArredondamento(data::UserSettings& settings, const std::optional<RegraArredondamento>& regra) {
    if (!regra) {
        settings.store({{kPasso, std::nullopt}, {kFinal, std::nullopt}, {kDirecao, std::nullopt}});
        return;
    }
    settings.store({{kPasso, textoEscalado(regra->passo())},
                    {kFinal, regra->terminacao() ? std::optional(textoEscalado(regra->terminacao())) : std::nullopt},
                    {kDirecao, std::string(palavraDaDirecao(regra->direcao()))}});
}

void gravaLimites(data::UserSettings& settings, const LimitesMargem& limites) {
    settings.store({{kMinima, textoNumero(limites.margemMinima)},
                    {kMaxima, textoNumero(limites.margemMaxima)},
                    {kCusto, limites.abaixoDoCusto ? std::optional<std::string>("1") : std::nullopt}});
}

}  // namespace pricing
