#include "statistics/ReadingsJson.h"

#include "statistics/VelmoraForm.h"

namespace velmora {

namespace {

QJsonObject reading(const QString& text, const QJsonValue& value) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

} // namespace

QJsonObject readingsJson(const VelmoraForm& form) {
    QJsonObject all;
    for (std::size_t i = 0; i < design::FieldCount; ++i)
        if (const auto& written = form.reading(i))
            all.insert(QLatin1String(design::Fields[i].key),
                       reading(written->text, written->value));
    if (form.namesShown()) {
        const QString computer = form.ComputerNameBuffer.upToNul();
        const QString folder = form.SysDirBuffer.upToNul();
        all.insert(QStringLiteral("computer_name"), reading(computer, computer));
        all.insert(QStringLiteral("system_folder"), reading(folder, folder));
    }
    return all;
}

} // namespace velmora
