/*
 * Reads, saves, removes and reorders the home page banners. Each method that changes something
 * pairs a JSON body with one of the writes declared at static initialisation, while the list goes
 * through the shared list rule. Both save writes carry findHomeSwiper, which fetches the list
 * again and compares it with the body that was sent. The key names in save and in that look must
 * therefore stay the same.
 */
#include "service/home_swiper_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"
#include "service/write.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// A fresh read of the banners: one with the cover sent (a new banner's
// cover is its own upload), and, for a change, the id and the target sent.
void findHomeSwiper(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const JsonReader r(sent);
    const std::optional<qint64> id = r.optInteger("id");
    const std::optional<QString> cover = r.optText("cover");
    const qint64 targetType = r.integerOr("targetType", 0);
    const std::optional<qint64> targetId = r.optInteger("targetId");
    // The answer may come after this function has returned, so the lambda copies what it needs out
    // of the sent body.
    HomeSwiperService().getList(context, [=](QList<HomeSwiper> swipers, const CallStatus &status) {
        const bool found = std::any_of(swipers.cbegin(), swipers.cend(), [&](const HomeSwiper &s) {
            // Just the end of the stored cover has to match: a sent key a/b.png fits x/a/b.png. A
            // change without a new cover skips this test.
            if (cover && !s.cover.endsWith(*cover))
                return false;
            if (!id)
                return true;
            // A banner whose combo or portfolio is absent has no target, which equals the sent
            // targetId only when that was left out too.
            const std::optional<qint64> target = s.targetType == 1 && s.combo         ? std::optional(s.combo->id)
                                                 : s.targetType == 2 && s.portfolio ? std::optional(s.portfolio->id)
                                                                                    : std::nullopt;
            // Sent id 5, type 1 and target 7 match banner 5 only while its type is 1 and its combo
            // has id 7. With type 0 the target ids are not compared.
            return s.id == *id && s.targetType == targetType && (targetType == 0 || target == targetId);
        });
        // A failed read answers {false, false}, which stays distinct from a read that found
        // nothing, {true, false}.
        answer({status.ok(), status.ok() && found});
    });
}

const Write &kHomeSwiperCreate = declareWrite(
    Write::post(QStringLiteral("/home/swiper/save"), {Events::homeSwipersChanged}).creates({"cover"}, findHomeSwiper));
const Write &kHomeSwiperChange = declareWrite(
    Write::post(QStringLiteral("/home/swiper/save"), {Events::homeSwipersChanged}).checkedBy(findHomeSwiper));
const Write &kHomeSwiperRemove =
    declareWrite(Write::post(QStringLiteral("/home/swiper/remove"), {Events::homeSwipersChanged})
                     .alreadyDoneWhen({QStringLiteral("轮播图不存在")}));
const Write &kHomeSwiperReorder =
    declareWrite(Write::post(QStringLiteral("/home/swiper/reorder"), {Events::homeSwipersChanged}));

} // namespace

void HomeSwiperService::getList(QObject *context, Done<QList<HomeSwiper>> done) const
{
    getData(QStringLiteral("/home/swiper/list"), Json::object(), context,
            ServiceRules::list<HomeSwiper>(std::move(done)));
}

void HomeSwiperService::save(std::optional<qint64> id, const std::optional<QString> &cover,
                             std::optional<qint64> targetId, qint64 targetType, QObject *context,
                             WriteDone<HomeSwiper> done) const
{
    // Both writes post to the same path; the presence of an id decides which look goes with the
    // body.
    write<HomeSwiper>(id ? kHomeSwiperChange : kHomeSwiperCreate,
                      JsonWriter()
                          .add("targetType", targetType)
                          .addIfPresent("id", id)
                          .addIfPresent("cover", cover)
                          .addIfPresent("targetId", targetId)
                          .take(),
                      context, std::move(done));
}

void HomeSwiperService::remove(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kHomeSwiperRemove, JsonWriter().add("id", id).take(), context, std::move(done));
}

void HomeSwiperService::reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
{
    write(kHomeSwiperReorder, JsonWriter().add("oldId", oldId).add("newId", newId).take(), context, std::move(done));
}

} // namespace vantrel
