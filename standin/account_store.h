#pragma once

#include "schema_module.h"
#include "session.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel::standin {

class Clock;
class Database;

// Studios (main accounts), their staff members, roles and permission keys,
// and the sessions that sign-ins open. Also builds the account records the
// application reads: `Photog`, `Staff`, `PhotogSimple` and `Permission`.
class AccountStore
{
public:
    AccountStore(Database &database, const Clock &clock);

    // Tables, the permission catalogue and the demo studio with its staff.
    static SchemaModule schema();

    // `id` 0 lets the store choose the id.
    std::optional<qint64> createStudio(const QString &prefix, const QString &mobileNum,
                                       const QString &nickname, qint64 id = 0);
    std::optional<qint64> findStudio(const QString &prefix, const QString &mobileNum) const;

    // A role of the studio holding the given permission keys.
    std::optional<qint64> addRole(qint64 gid, const QString &title, const QStringList &permissionCodes,
                                  qint64 id = 0);
    std::optional<qint64> addStaff(qint64 gid, const QString &prefix, const QString &mobileNum,
                                   const QString &nickname, const QList<qint64> &roleIds, qint64 id = 0);
    std::optional<qint64> findStaff(qint64 gid, const QString &prefix, const QString &mobileNum) const;
    // The studios in which the number is a staff member, by id.
    QList<qint64> studiosOfStaff(const QString &prefix, const QString &mobileNum) const;

    // Opens a session and answers its token. Only a digest of the token is
    // stored.
    QString openSession(const Session &session);
    void closeSession(const QString &token);
    void closeAllSessions();
    // The session the three identifying values belong to: the "gid", "sid"
    // and token that a request or a WebSocket opening carries. Nothing when
    // they do not match one open session of an existing account.
    std::optional<Session> findSession(const QByteArray &gid, const QByteArray &sid,
                                       const QByteArray &token) const;
    // The main account holds every key; a staff member those of its roles.
    bool hasPermission(const Session &session, const QString &key) const;

    // The `Photog` of the studio; with "staff" for a staff session and
    // "sessionToken" right after "id" when a token is given.
    nlohmann::ordered_json photog(const Session &session, const QString &sessionToken = {}) const;
    nlohmann::ordered_json staff(qint64 sid) const;
    // The short studio record a staff member picks from at sign-in.
    nlohmann::ordered_json studioChoice(qint64 gid) const;
    // The cloud storage the studio's photos use, in KB (rounded up): every
    // stored draft, final and trailer, those of projects in the recycle bin
    // included; the account's "storageUsed".
    qint64 storageUsedKb(qint64 gid) const;
    // The studio's quota in KB; 0 when there is no such studio.
    qint64 storageQuotaKb(qint64 gid) const;
    // The `Permission` records the session holds, in catalogue order.
    nlohmann::ordered_json permissions(const Session &session) const;

private:
    Database &_db;
    const Clock &_clock;
};

} // namespace vantrel::standin
