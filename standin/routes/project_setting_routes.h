#pragma once

#include "schema_module.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel::standin {

class Database;

// The settings side of the demo studio: projects whose settings show every
// part of the settings pane (paid negatives, paid retouched photos, a full
// set of picking rules), the songs of the background music as real audio,
// and the switch tests use to mark a project's fees as paid.
class ProjectSettingRoutes
{
public:
    // Seeds the settings projects; runs after the project tables exist.
    static SchemaModule schema();

    // Marks what the customer has paid for: "statusNegative" and
    // "statusFinal" of the project's record (none keeps the value).
    static bool setPaid(const Database &db, qint64 projectId, std::optional<qint64> statusNegative,
                        std::optional<qint64> statusFinal);

    // Stored settings without the paid marks (a copied project is unpaid).
    static QString withoutPaid(const QString &settings);

    // The audio of a song key ("music/<n>.wav"): a short 16-bit mono WAV
    // tone, its pitch after the number. None for any other key.
    static std::optional<QByteArray> song(const QString &key);
    static QString songKey(int n) { return QStringLiteral("music/%1.wav").arg(n); }
};

} // namespace vantrel::standin
