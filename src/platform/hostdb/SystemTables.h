#pragma once
// The server's own file in a stand-in folder, "SYSTEM.db": who may log on,
// the role's password hash, role grants, sequences and server settings. It is
// never attached to a session, so no statement of a user can read it.
//
//   USERS(USERNAME TEXT PRIMARY KEY, PASSWORD_HASH TEXT NOT NULL)      -- libsodium crypto_pwhash_str
//   ROLES(ROLE TEXT PRIMARY KEY, PASSWORD_HASH TEXT NOT NULL)
//   ROLE_GRANTS(USERNAME TEXT NOT NULL, ROLE TEXT NOT NULL, PRIMARY KEY (USERNAME, ROLE))
//   SEQUENCES(NAME TEXT PRIMARY KEY, NEXT_VALUE REAL NOT NULL, INCREMENT_BY REAL NOT NULL DEFAULT 1)
//                                                                        -- NAME "KALDO_VEN.SQ_ITEM_PRECO"
//   SETTINGS(NAME TEXT PRIMARY KEY, VALUE TEXT)                          -- "clock_offset_days"
//
// User and role names are stored in upper case. The companies a user may see
// live with the company context, in KALDO.db:
//   KALDO.EMPRESAS_PERMITIDAS_USUARIO(USUARIO TEXT, CODIGO_EMPRESA NUMBER(10))
// behind the view KALDO.EMPRESAS_PERMITIDAS (rows of the session's USER).

namespace hostdb {

inline constexpr const char* kSystemFile = "SYSTEM.db";

}  // namespace hostdb
