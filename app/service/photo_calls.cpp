/*
 * Builds the bodies that project photo calls share and the looks that find out what became of a
 * write. goneLook and namedLook run on photoCallsReadPages, which fetches a page through the
 * caller's PageRead, lets a predicate judge it and calls itself for the next one; preCheckLook
 * needs a single call. Looks and touches take their values back out of the sent body, so the keys
 * "pid", "ids" and "name" tie these parts together.
 */
#include "service/photo_calls.h"

#include "model/json_reader.h"
#include "service/answer_reader.h"
#include "service/service_rules.h"

#include <QPointer>
#include <QSet>

#include <nlohmann/json.hpp>

#include <memory>

namespace vantrel {

namespace {

qint64 photoCallsSentPid(const Json &sent)
{
    return JsonReader(sent).integerOr("pid", 0);
}

// Reads page after page until `decided` says the answer is known (found or
// not), a page is short, or a read fails.
void photoCallsReadPages(const PhotoCalls::PageRead &read, const Json &sent, qint64 pageSize, qint64 offset,
                         QPointer<QObject> context,
                         std::function<std::optional<bool>(const QList<PhotoCalls::Listed> &page, bool last)> decided,
                         std::function<void(Write::Looked)> answer)
{
    // `decided` has to give a value once `last` is true; without one, reading would go on past the
    // end.
    read(sent, offset, context,
         [read, sent, pageSize, offset, context, decided, answer](QList<PhotoCalls::Listed> page, bool ok) {
             // A failed page ends the look as unanswered, since the photos not read could have
             // changed the verdict.
             if (!ok)
                 return answer({false, false});
             // Only a short page proves the end. With a page size of 500, 1000 photos take reads
             // of 500, 500 and 0, and 1200 take 500, 500 and 200.
             const bool last = page.size() < pageSize;
             if (const std::optional<bool> found = decided(page, last))
                 return answer({true, *found});
             // The QPointer is null once the context object is destroyed; the chain then stops
             // without calling `answer`. A verdict from the current page has already gone out
             // above.
             if (!context)
                 return;
             photoCallsReadPages(read, sent, pageSize, offset + page.size(), context, decided, answer);
         });
}

} // namespace

Json PhotoCalls::page(qint64 pid, qint64 offset, qint64 limit)
{
    return JsonWriter().add("pid", pid).add("offset", offset).add("limit", limit).take();
}

Json PhotoCalls::pidAndIds(qint64 pid, const QString &ids)
{
    return JsonWriter().add("pid", pid).add("ids", ids).take();
}

Json PhotoCalls::registration(const PhotoRegistration &photo, const Json &kindKeys)
{
    JsonWriter writer;
    writer.add("pid", photo.pid).add("key", photo.key).add("name", photo.name).add("size", photo.size);
    writer.add("exif", photo.exif);
    for (const auto &[key, value] : kindKeys.items())
        writer.add(key.c_str(), value);
    return writer.addIfPresent("shootingTime", photo.shootingTime).take();
}

void PhotoCalls::preCreate(const BaseService &service, const QString &path, const Json &body, QObject *context,
                           Done<Result<Json>> done)
{
    service.postRead(path, body, context, ServiceRules::result<Json>(AnswerReader::any(), std::move(done)));
}

Write::Touch PhotoCalls::photosTouched()
{
    return {Events::projectPhotosUpdated, [](const Json &sent) { return QVariant(photoCallsSentPid(sent)); }};
}

Write::Touch PhotoCalls::projectTouched()
{
    // This event carries the pid in a map under "value", whereas photosTouched sends it bare.
    return {Events::projectUpdated,
            [](const Json &sent) { return QVariant(QVariantMap{{QStringLiteral("value"), photoCallsSentPid(sent)}}); }};
}

Write::Look PhotoCalls::goneLook(PageRead read, qint64 pageSize)
{
    return [read, pageSize](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        QSet<qint64> ids;
        // Empty parts are skipped and spaces trimmed, so "1, 2,,3" gives 1, 2 and 3.
        for (const QString &id : JsonReader(sent).textOr("ids", {}).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids.insert(id.trimmed().toLongLong());
        photoCallsReadPages(read, sent, pageSize, 0, context,
                            [ids](const QList<Listed> &page, bool last) -> std::optional<bool> {
                                // One photo still present settles the look at once; that all are
                                // gone is known only after the last page.
                                for (const Listed &photo : page)
                                    if (ids.contains(photo.id))
                                        return false;
                                return last ? std::optional<bool>(true) : std::nullopt;
                            },
                            std::move(answer));
    };
}

Write::Look PhotoCalls::namedLook(PageRead read, qint64 pageSize)
{
    return [read, pageSize](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        const QString name = JsonReader(sent).textOr("name", {});
        photoCallsReadPages(read, sent, pageSize, 0, context,
                            [name](const QList<Listed> &page, bool last) -> std::optional<bool> {
                                // The reverse of goneLook: a single match is enough, while a miss
                                // needs the last page.
                                for (const Listed &photo : page)
                                    if (photo.name == name)
                                        return true;
                                return last ? std::optional<bool>(false) : std::nullopt;
                            },
                            std::move(answer));
    };
}

Write::Look PhotoCalls::preCheckLook(std::function<void(const Json &sent, QObject *context, Done<Result<Json>> done)> check)
{
    return [check](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        check(sent, context, [answer](Result<Json> result, const CallStatus &status) {
            // A boolean, true or false, means no stored photo and any other data means there is
            // one. Missing data counts as not held.
            const bool held = status.ok() && result.data && !result.data->is_boolean();
            answer({status.ok(), held});
        });
    };
}

} // namespace vantrel
