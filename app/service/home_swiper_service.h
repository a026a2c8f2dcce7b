#pragma once

#include "model/home_swiper.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The banners of the mini-program home page.
class HomeSwiperService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<HomeSwiper>> done) const;
    // A new banner without `id` (one of unknown outcome is looked for by
    // its cover before it is sent again), or a change of an existing one.
    // `cover`: the object key of a newly uploaded image; `targetType` 0
    // nothing, 1 a package, 2 a portfolio, with `targetId` the package's or
    // portfolio's id.
    void save(std::optional<qint64> id, const std::optional<QString> &cover, std::optional<qint64> targetId,
              qint64 targetType, QObject *context, WriteDone<HomeSwiper> done) const;
    void remove(qint64 id, QObject *context, WriteDone<> done) const;
    void reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
