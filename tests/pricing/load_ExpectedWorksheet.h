#pragma once
// The worksheet figures computed without the worksheet statement: each rule
// applied in C++ to plain reads of the tables and to single calls of the
// server's functions, one item at a time.
#include "load_DemoSession.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testpricing {

struct WorksheetQuery {
    double warehouse = 0;
    double company = 0;
    double tableSeq = 0;
    int months = 3;
    int base = 1;
};

struct ExpectedRow {
    double itemSeq = 0;
    double family = 0;
    std::string line;
    double productCode = 0;
    std::string unit;
    std::string situacao;
    double estoque = 0, volume = 0, transito = 0, total = 0;
    std::optional<double> cmp, ultimaEntrada;
    double solicitacao = 0;
    std::optional<double> pendente;
    double ultimaCompra = 0;
    // Values of the purchase-order items tied as the most recent: the
    // statement may take any of them.
    std::vector<double> ultimaCompraTied;
    double vendida = 0, mediaQtde = 0, mediaValor = 0, semana1 = 0, semana2 = 0, semana3 = 0;
    std::optional<double> valorReferencia;
    // margemAtual is the margin to four places ("% Atual"); margem the whole
    // one, which the prices come from.
    std::optional<double> base, margemAtual, margem, calculado;
    double margemAjustada = 0;
    int saleDays = 0;            // days with sales in the period
    int availabilityRows = 0;
};

// Decimal rounding as the server rounds: halves away from zero.
double serverRound(double v, int decimals);

// Fills base, current margins, calculated price and adjusted margin from the
// row's candidate bases for a base code.
void computeMargins(ExpectedRow& e, int base);

// Rows in the statement's order, keyed by SEQUENCIAL_ITEM_PRECO.
std::vector<ExpectedRow> expectedWorksheet(db::Connection& c, const WorksheetQuery& q);

}  // namespace testpricing
