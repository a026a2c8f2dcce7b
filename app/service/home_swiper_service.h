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
    // A new banner without `id` (not repeated after a time-out), or a change of an existing one. `cover`: the object key of a newly
    // uploaded image; `targetType` 0 nothing, 1 a package, 2 a portfolio,
    // with `targetId` the package's or portfolio's id.
    void save(std::optional<qint64> id, const std::optional<QString> &cover, std::optional<qint64> targetId,
              qint64 targetType, QObject *context, Done<std::optional<HomeSwiper>> done) const;
    void remove(qint64 id, QObject *context, Done<bool> done) const;
    void reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
