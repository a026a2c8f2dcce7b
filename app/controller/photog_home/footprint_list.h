#pragma once

#include "model/user_footprint.h"
#include "service/call_status.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vantrel {

// The footprints of a visitor dialog: all the studio's, or one user's.
// Pages of 20 by offset; the first page leaves has-more as it is, a later
// one sets it to whether it was full. Day groups run across pages. A page
// whose read fails changes nothing of the list: the next one asked for is
// the same page again.
class FootprintList : public QObject
{
    Q_OBJECT
public:
    struct Group
    {
        QString label;
        QList<UserFootprint> prints;
    };

    explicit FootprintList(std::optional<qint64> uid, QObject *parent = nullptr);

    const QList<UserFootprint> &prints() const { return _prints; }
    const QList<Group> &groups() const { return _groups; }
    bool hasMore() const { return _hasMore; }
    bool isLoading() const { return _loading; }
    bool isFirstLoading() const { return _firstLoading; }
    // The last read of the first page failed (the list holds what it had).
    bool firstPageFailed() const { return !_firstPageStatus.ok(); }
    const CallStatus &firstPageStatus() const { return _firstPageStatus; }

    void loadData();
    // Takes a first page as it answered; a read still out is dropped.
    void takeFirstPage(QList<UserFootprint> list);
    // Only while no page loads and more may come.
    void loadMore();

    static QList<Group> group(const QList<UserFootprint> &prints, const QDateTime &now);

signals:
    void updated();
    // A page's read failed; `updated` follows.
    void failed(const CallStatus &status);

private:
    void _request(qint64 offset, std::function<void(QList<UserFootprint>, const CallStatus &)> done);
    void _fail(const CallStatus &status);

    std::optional<qint64> _uid;
    QList<UserFootprint> _prints;
    QList<Group> _groups;
    bool _hasMore = true;
    bool _loading = false;
    bool _firstLoading = true;
    CallStatus _firstPageStatus = CallStatus::done();
    quint64 _generation = 0;
};

} // namespace vantrel
