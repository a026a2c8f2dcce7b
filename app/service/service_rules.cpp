#include "service/service_rules.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace vantrel {

bool ServiceRules::isEnvelope(const Json &answer)
{
    QString code;
    QString message;
    QString problem;
    return result_detail::readEnvelope(answer, code, message, problem);
}

ServiceRules::Callback ServiceRules::count(Done<qint64> done)
{
    return make<qint64>(AnswerReader::integer(), [done = std::move(done)](Unwrapped<qint64> u) {
        done(u.status.ok() ? u.result.data.value_or(0) : 0, u.status);
    });
}

ServiceRules::Callback ServiceRules::flag(Done<bool> done, ErrorBar bar)
{
    return make<bool>(AnswerReader::boolean(), [done = std::move(done), bar](Unwrapped<bool> u) {
        const bool value = u.status.ok() && u.result.data.value_or(false);
        if (!value)
            bar.show(u.status.message);
        done(value, u.status);
    });
}

ServiceRules::Callback ServiceRules::dataFlag(Done<bool> done, ErrorBar bar)
{
    return make<bool>(AnswerReader::boolean(), [done = std::move(done), bar](Unwrapped<bool> u) {
        if (!u.status.ok())
            bar.show(u.status.message);
        done(u.status.ok() && u.result.data.value_or(false), u.status);
    });
}

ServiceRules::Callback ServiceRules::success(Done<bool> done, ErrorBar bar)
{
    return make<Json>(AnswerReader::any(), [done = std::move(done), bar](Unwrapped<Json> u) {
        if (!u.status.ok())
            bar.show(u.status.message);
        done(u.status.ok(), u.status);
    });
}

ServiceRules::Callback ServiceRules::quietSuccess(Done<bool> done)
{
    return make<Json>(AnswerReader::any(),
                      [done = std::move(done)](Unwrapped<Json> u) { done(u.status.ok(), u.status); });
}

QString ServiceRules::joinIds(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

} // namespace vantrel
