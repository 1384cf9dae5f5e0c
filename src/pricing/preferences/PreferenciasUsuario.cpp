#include "pricing/preferences/PreferenciasUsuario.h"

namespace pricing {

namespace {

constexpr const char* kPasso = "arredondamento/passo";
constexpr const char* kFinal = "arredondamento/final";
constexpr const char* kDirecao = "arredondamento/direcao";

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

}  // namespace

PreferenciasUsuario lePreferencias(const data::UserSettings& settings) {
    PreferenciasUsuario p;
    p.arredondamento = leArredondamento(settings);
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

}  // namespace pricing
