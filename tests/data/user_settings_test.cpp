// What the module remembers per database user: sections kept apart, values
// stored and removed, a file that cannot be written reported.
#include "data/ModuleSettings.h"
#include "data/UserSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(UserSettings, EachDatabaseUserKeepsHisOwnValues) {
    testsupport::TempDir dir;
    const std::string file = dir.file("preferencias.conf");
    data::UserSettings ana(file, " ana ");
    data::UserSettings bruno(file, "BRUNO");
    ana.store({{"arredondamento/passo", "1.00"}, {"arredondamento/final", "0.99"}});
    bruno.store({{"arredondamento/passo", "0.05"}});

    // Read back by new objects, the user's name compared as the server compares it.
    EXPECT_EQ(data::UserSettings(file, "ANA").value("arredondamento/passo"), "1.00");
    EXPECT_EQ(data::UserSettings(file, "Ana").value("arredondamento/final"), "0.99");
    EXPECT_EQ(data::UserSettings(file, "BRUNO").value("arredondamento/passo"), "0.05");
    EXPECT_EQ(data::UserSettings(file, "BRUNO").value("arredondamento/final"), std::nullopt);
    EXPECT_EQ(data::UserSettings(file, "CARLA").value("arredondamento/passo"), std::nullopt);

    ana.store({{"arredondamento/final", std::nullopt}});
    EXPECT_EQ(data::UserSettings(file, "ANA").value("arredondamento/final"), std::nullopt);
    EXPECT_EQ(data::UserSettings(file, "ANA").value("arredondamento/passo"), "1.00");
    EXPECT_EQ(data::UserSettings(file, "BRUNO").value("arredondamento/passo"), "0.05");
}

TEST(UserSettings, AFileThatCannotBeWrittenIsReported) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("arquivo")) << "not a folder";
    data::UserSettings s(dir.file("arquivo/preferencias.conf"), "ANA");
    EXPECT_THROW(s.store({{"arredondamento/passo", "1.00"}}), data::ConfigurationError);
}

TEST(UserSettings, LivesBesideTheModuleSettingsUnlessNamed) {
    setenv("PRECIFICACAO_MODULE_SETTINGS", "/srv/erp/modulo.conf", 1);
    unsetenv("PRECIFICACAO_USER_SETTINGS");
    EXPECT_EQ(data::UserSettings::path(), "/srv/erp/preferencias.conf");
    setenv("PRECIFICACAO_USER_SETTINGS", "/tmp/p.conf", 1);
    EXPECT_EQ(data::UserSettings::path(), "/tmp/p.conf");
    unsetenv("PRECIFICACAO_USER_SETTINGS");
    unsetenv("PRECIFICACAO_MODULE_SETTINGS");
}

}  // namespace
