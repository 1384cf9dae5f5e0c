// The owners' files hold every table and view the module reads or writes,
// with the columns it uses and declared types the connection maps; the
// sequences exist and start where the keys leave off.
#include "HostdbDataSupport.h"

#include "platform/hostdb/Admin.h"
#include "platform/hostdb/Schema.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace hostdbtest;

namespace {

struct ObjectColumns {
    const char* object;
    const char* columns;
};

// Every object and column the pricing screen uses.
const ObjectColumns kRequired[] = {
    {"KALDO_VEN.TABELA_PRECO",
     "SEQUENCIAL_TABELA_PRECO CODIGO_EMPRESA NUMERO_TABELA DESCRICAO FORMULA_VALIDA CANCELADO TIPO_PRECO "
     "SEQUENCIAL_TABELA_BASE ATUALIZA_CONFORME_TABELA_BASE ID_TIPO_TABELA FORMULA PERCENTUAL_COMISSAO "
     "PERCENTUAL_MARGEM PERCENTUAL_INVESTIMENTOS PERCENTUAL_TAXA_CONTRATUAL PERCENTUAL_PRAZO_PAGAMENTO "
     "PERCENTUAL_IMPOSTOS FRETE_KG FRETE_TONELADA QUANTIDADE_KM"},
    {"KALDO_VEN.TIPO_TABELA", "ID_TIPO_TABELA DESCRICAO"},
    {"KALDO_VEN.ITEM_PRECO",
     "SEQUENCIAL_ITEM_PRECO SEQUENCIAL_TABELA_PRECO SEQUENCIAL_PRODUTO PRECO SEQUENCIAL_CONDICAO_PAGAMENTO "
     "PERCENTUAL_MARGEM PERMITE_DESCONTO CALCULO_AUTOMATICO COMISSAO DESCONTO ALTERADO VENDA_LIBERADA "
     "PERMITE_ALTERAR_PRECO ALTERADO2 PRECO_CUSTO SOB_CONSULTA FORMA_APURACAO FATOR_APURACAO VENCIMENTO_CUSTO"},
    {"KALDO_VEN.PRODUTO",
     "SEQUENCIAL_PRODUTO CODIGO_PRODUTO DESCRICAO CODIGO_UNIDADE_MEDIDA CODIGO_MATERIAL CODIGO_GRUPO "
     "SEQUENCIAL_LINHA PRINCIPAL"},
    {"KALDO_VEN.LINHA", "SEQUENCIAL_LINHA CODIGO_LINHA DESCRICAO"},
    {"KALDO_MAT.MATERIAL", "CODIGO_MATERIAL CODIGO_FAMILIA TIPO_MATERIAL SITUACAO"},
    {"KALDO_MAT.FAMILIA", "CODIGO_FAMILIA NOME"},
    {"KALDO_MAT.GRUPO", "CODIGO_FAMILIA CODIGO_GRUPO NOME"},
    {"KALDO_MAT.ALMOXARIFADO", "CODIGO_ALMOXARIFADO NOME CODIGO_EMPRESA ATIVO"},
    {"KALDO_VEN.PARAMETROS",
     "CODIGO_EMPRESA ALMOXARIFADO_PADRAO FORMA_ESTOQUE_COMERCIAL PERMITE_DESCONTO VENDA_LIBERADA "
     "PERMITE_ALTERAR_PRECO_VENDA SOBCONSULTA FORMA_APURACAO_VOLUME_VENDIDO INSERE_PRODUTO_BASE EXCLUI_PRODUTO_BASE"},
    {"KALDO_PCP.LOTE_ENTRADA", "SEQUENCIAL_PRODUTO CODIGO_ALMOXARIFADO PESO CANCELADO EXPEDIDO"},
    {"KALDO_MAT.ITEM_COMPRA", "CODIGO_MATERIAL VALOR_UNITARIO ANO_ORDEM_COMPRA NUMERO_ORDEM_COMPRA"},
    {"KALDO_VEN.V_RELACAO_FATURAMENTO",
     "CODIGO_EMPRESA SEQUENCIAL_PRODUTO DATA_FATURAMENTO QUANTIDADE_PESO QUANTIDADE_UNITARIA VALOR_PRODUTO_ITEM "
     "OPERACAO_CATEGORIA SITUACAO_NOTA"},
    {"KALDO.EMPRESAS_PERMITIDAS", "CODIGO_EMPRESA"},
    {"KALDO.EMPRESAS_PERMITIDAS_USUARIO", "USUARIO CODIGO_EMPRESA"},
    {"KALDO_VEN.HISTORICO_PRECIFICACAO",
     "ID_HISTORICO_PRECIFICACAO SEQUENCIAL_TABELA_PRECO USUARIO DATA ATUALIZOU_TABELA_FILHA"},
    {"KALDO_VEN.HIST_PRECIFICACAO_PROD",
     "HIST_PRECIFICACAO_PROD ID_HISTORICO_PRECIFICACAO SEQUENCIAL_ITEM_PRECO PRECO_ANTERIOR TIPO_BASE "
     "BASE_CALCULO MARGEM PRECO_CALCULADO PRECO_AJUSTADO"},
    {"KALDO_VEN.AJUSTE_PRECO", "ID_AJUSTE_PRECO ID_TABELA_PRECO DATA_PROCESSAMENTO USUARIO_PROCESSAMENTO SITUACAO"},
    {"KALDO_VEN.AJUSTE_PRECO_ITEM",
     "ID_AJUSTE_PRECO_ITEM ID_AJUSTE_PRECO SEQUENCIAL_PRODUTO PRECO_ANTERIOR PRECO_BASE PRECO_CALCULADO SITUACAO"},
};

class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.file("server");
        hostdb::createSchema(folder);
    }
    testsupport::TempDir dir;
    std::string folder;
};

TEST_F(SchemaTest, EveryObjectHasTheColumnsTheModuleUses) {
    RawServer server(folder);
    for (const ObjectColumns& required : kRequired) {
        const std::string object = required.object;
        const std::string owner = object.substr(0, object.find('.'));
        const std::string name = object.substr(object.find('.') + 1);
        std::set<std::string> present;
        for (const auto& row : server.rows("SELECT name FROM pragma_table_info('" + name + "', '" + owner + "')"))
            present.insert(row[0]);
        EXPECT_FALSE(present.empty()) << object << " is missing";
        std::istringstream columns(required.columns);
        for (std::string column; columns >> column;)
            EXPECT_TRUE(present.count(column)) << object << "." << column << " is missing";
    }
}

TEST_F(SchemaTest, DeclaredTypesAreTheHostsOnes) {
    RawServer server(folder);
    const struct {
        const char* owner;
        const char* table;
        const char* column;
        const char* type;
    } cases[] = {
        {"KALDO_VEN", "ITEM_PRECO", "PRECO", "NUMBER(14,4)"},
        {"KALDO_VEN", "ITEM_PRECO", "SEQUENCIAL_ITEM_PRECO", "NUMBER(10)"},
        {"KALDO_VEN", "ITEM_PRECO", "VENCIMENTO_CUSTO", "DATE"},
        {"KALDO_VEN", "PRODUTO", "DESCRICAO", "VARCHAR2(250)"},
        {"KALDO_VEN", "PRODUTO", "CODIGO_UNIDADE_MEDIDA", "VARCHAR2(3)"},
        {"KALDO_VEN", "LINHA", "CODIGO_LINHA", "VARCHAR2(10)"},
        {"KALDO_VEN", "LINHA", "DESCRICAO", "VARCHAR2(30)"},
        {"KALDO_MAT", "FAMILIA", "NOME", "VARCHAR2(40)"},
        {"KALDO_VEN", "HISTORICO_PRECIFICACAO", "DATA", "DATE"},
        {"KALDO_VEN", "V_RELACAO_FATURAMENTO", "DATA_FATURAMENTO", "DATE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server.text(std::string("SELECT type FROM pragma_table_info('") + c.table + "', '" + c.owner +
                              "') WHERE name = '" + c.column + "'"),
                  c.type)
            << c.table << "." << c.column;
}

TEST_F(SchemaTest, PriceKeepsFourDecimalsLikeItsColumn) {
    RawServer server(folder);
    server.exec("INSERT INTO KALDO_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO)"
                " VALUES (1, 1, 1, 12.345678)");
    EXPECT_DOUBLE_EQ(server.number("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO"), 12.3457);
    server.exec("UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = 7.00004999");
    EXPECT_DOUBLE_EQ(server.number("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO"), 7.0);
    server.exec("UPDATE KALDO_VEN.ITEM_PRECO SET PRECO = NULL");
    EXPECT_EQ(server.text("SELECT PRECO FROM KALDO_VEN.ITEM_PRECO"), "");
}

TEST_F(SchemaTest, PermittedCompaniesAreThoseOfTheSessionsUser) {
    RawServer server(folder);
    server.exec("INSERT INTO KALDO.EMPRESAS_PERMITIDAS_USUARIO VALUES ('ANA', 1), ('ANA', 3), ('BETO', 2)");
    hostdb::SessionState state;
    state.user = "ANA";
    server.registerObjects(state);
    EXPECT_EQ(server.rows("SELECT CODIGO_EMPRESA FROM KALDO.EMPRESAS_PERMITIDAS ORDER BY 1"),
              (std::vector<std::vector<std::string>>{{"1"}, {"3"}}));
}

TEST_F(SchemaTest, SequencesGiveNewKeysThroughASession) {
    hostdb::Admin admin(folder);
    admin.createUser("ANA", "SENHA1");
    admin.setRolePassword("KALDO_USER", "PAPEL1");
    admin.grantRole("ANA", "KALDO_USER");
    auto session = logon(folder, "ANA", "SENHA1");
    query(*session, "SET ROLE KALDO_USER IDENTIFIED BY PAPEL1");
    for (const char* sequence : {"KALDO_VEN.SQ_HISTORICO_PRECIFICACAO", "KALDO_VEN.SQ_HIST_PRECIFICACAO_PROD",
                                 "KALDO_VEN.SQ_AJUSTE_PRECO", "KALDO_VEN.SQ_ITEM_PRECO",
                                 "KALDO_VEN.SQ_AJUSTE_PRECO_ITEM"}) {
        const std::string sql = std::string("SELECT ") + sequence + ".NEXTVAL S FROM DUAL";
        const double first = single(*session, sql).asDouble();
        EXPECT_EQ(first, 1) << sequence;
        EXPECT_EQ(single(*session, sql).asDouble(), first + 1) << sequence;
    }
}

TEST_F(SchemaTest, RefusesAFolderThatHoldsADatabaseAndLeavesItAlone) {
    const auto size = fs::file_size(fs::path(folder) / "KALDO_VEN.db");
    EXPECT_THROW(hostdb::createSchema(folder), std::runtime_error);
    EXPECT_EQ(fs::file_size(fs::path(folder) / "KALDO_VEN.db"), size);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "SYSTEM.db"));
}

TEST(Schema, OwnersAreTheHostsFour) {
    const auto owners = hostdb::ownerNames();
    EXPECT_EQ(std::vector<std::string>(owners.begin(), owners.end()),
              (std::vector<std::string>{"KALDO", "KALDO_VEN", "KALDO_MAT", "KALDO_PCP"}));
}

}  // namespace
