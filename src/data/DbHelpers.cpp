#include "data/DbHelpers.h"

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/text/Numbers.h"

namespace data {

db::Value BuscaValor(db::Connection& connection, const std::string& tabela, const std::string& coluna,
                     const std::string& colunaChave, const std::string& condicao, const db::Value& valorChave) {
    db::Statement q(connection);
    q.addLine("SELECT " + coluna + " FROM " + tabela + " WHERE " + colunaChave + " = :1");
    if (!condicao.empty())
        q.addLine("AND (" + condicao + ")");
    q.paramByName("1").setValue(valorChave);
    q.open();
    if (q.isEmpty())
        return db::Value();
    return db::Value::text(q.field(0).asString());
}

db::Value EmpresaAtual(db::Connection& connection) {
    db::Statement q(connection);
    q.setText("select KALDO.PKG_KALDO.Get_Empresa EMPRESA from dual");
    q.open();
    const db::Field f = q.fieldByName("EMPRESA");
    return db::Value::integer(f.isNull() ? 0 : static_cast<std::int32_t>(f.asInteger()));
}

double ProximoSequencial(db::Connection& connection, const std::string& sequencia) {
    const std::string name = text::trim(sequencia);
    try {
        db::Statement q(connection);
        q.setText("SELECT " + name + ".NEXTVAL SEQUENCIAL FROM DUAL");
        q.open();
        return q.fieldByName("SEQUENCIAL").asFloat();
    } catch (const std::exception&) {
        // The server's own text is replaced on purpose: callers show this one.
        throw db::DbError("Sequence " + name + " não existe!");
    }
}

double DataServidor(db::Connection& connection) {
    db::Statement q(connection);
    q.setText("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    const double value = q.fieldByName("Data").asDateTime();
    q.close();
    return value;
}

}  // namespace data
