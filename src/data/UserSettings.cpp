#include "data/UserSettings.h"

#include "data/ModuleSettings.h"
#include "platform/text/Numbers.h"

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <filesystem>

namespace data {

namespace {

QString keyOf(const std::string& user, const std::string& key) {
    return QString::fromStdString(user) + QLatin1Char('/') + QString::fromStdString(key);
}

}  // namespace

UserSettings::UserSettings(std::string path, const std::string& user)
    : path_(std::move(path)), user_(text::upper(text::trim(user))) {
    if (user_.empty())
        user_ = "_";   // a section name cannot be empty
}

std::string UserSettings::path() {
    if (const char* env = std::getenv("PRECIFICACAO_USER_SETTINGS"); env && *env)
        return env;
    return (std::filesystem::path(ModuleSettings::path()).parent_path() / "preferencias.conf").string();
}

std::optional<std::string> UserSettings::value(const std::string& key) const {
    const QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    const QVariant v = settings.value(keyOf(user_, key));
    if (!v.isValid())
        return std::nullopt;
    return v.toString().toStdString();
}

void UserSettings::store(const std::initializer_list<std::pair<std::string, std::optional<std::string>>>& values) {
    // QSettings rereads the file under its lock before writing, so sections
    // written meanwhile by another session stay.
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    for (const auto& [key, value] : values) {
        if (value)
            settings.setValue(keyOf(user_, key), QString::fromStdString(*value));
        else
            settings.remove(keyOf(user_, key));
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw ConfigurationError("Não foi possível gravar as preferências do usuário em " + path_ + ".");
}

}  // namespace data
