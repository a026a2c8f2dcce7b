#pragma once

#include "schema_module.h"
#include "session.h"

#include <QSqlQuery>
#include <QVariantList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel::standin {

class AccountStore;
class Database;
struct RouteRequest;
struct StandInContext;

// The projects area of the stand-in: its tables, its demo studio's
// projects, groups, tags, photos, orders and presets, and the records
// the routes answer with, in the keys and value kinds the application
// reads.
class ProjectRecords
{
public:
    using Json = nlohmann::ordered_json;

    // Photo kinds in the photos table.
    enum PhotoKind : int { Trailer = 0, Draft = 1, Final = 2 };

    static SchemaModule schema();

    ProjectRecords(StandInContext &context, const RouteRequest &request);

    qint64 gid() const { return _session.gid; }
    // The staff member acting, or nothing for the main account.
    std::optional<qint64> staffId() const;

    // Records of this studio; nothing when the id is not one of its own.
    std::optional<Json> project(qint64 id) const;
    std::optional<Json> group(qint64 id) const;
    std::optional<Json> tag(qint64 id) const;
    std::optional<Json> photo(qint64 id, int kind) const;
    std::optional<Json> folder(qint64 id) const;
    std::optional<Json> preset(qint64 id) const;
    std::optional<Json> order(const QString &id) const;
    std::optional<Json> log(qint64 id) const;
    std::optional<Json> customer(qint64 pid, qint64 uid) const;

    // Every row the query selects ("SELECT id FROM ..."), read with the reader.
    template <class Read> Json list(const QString &sql, const QVariantList &values, Read read) const
    {
        Json items = Json::array();
        QSqlQuery query = exec(sql, values);
        while (query.next())
            if (auto item = read(query.value(0)))
                items.push_back(std::move(*item));
        return items;
    }

    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    std::optional<qint64> insert(const QString &sql, const QVariantList &values) const;
    qint64 count(const QString &sql, const QVariantList &values) const;
    const Database &database() const { return _db; }
    const AccountStore &accounts() const;

    // A settings save of the screens (keys such as "captureCheck", "pwd")
    // written onto a stored picking setting (keys of the records).
    static void applySettingSave(Json &stored, const Json &save);
    // The picking settings a project starts with when no preset is given.
    static Json defaultSettings();

    // The stored URL of an object key, on the CDN of this stand-in.
    QString objectUrl(const QString &key) const;
    // The object key of such a URL; other texts unchanged.
    QString keyOfUrl(const QString &url) const;
    // "music" given as an object key becomes its CDN address.
    void musicAsUrl(Json &record) const;
    // Adds a line to a project's log.
    void addLog(qint64 pid, const QString &title, const QString &detail) const;
    qint64 now() const;

private:
    Json projectSimple(qint64 id) const;
    std::optional<Json> staffSimple(const QVariant &staffId) const;
    Json tagsOf(const QString &column, qint64 id) const;

    StandInContext &_context;
    const Database &_db;
    const RouteRequest &_request;
    Session _session;
};

} // namespace vantrel::standin
