/*
 * Turns the answer of one service call into the value and status its caller receives. Each rule
 * here hands a reader and a small closure to make, whose callback unwraps the answer through
 * isEnvelope and statusOf before the closure runs. The closures then differ in what counts as true
 * and in when the error bar shows.
 */
#include "service/service_rules.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace vantrel {

// The three strings only satisfy the parser's out parameters; unwrap needs just the verdict and
// counts a false one as malformed.
bool ServiceRules::isEnvelope(const Json &answer)
{
    QString code;
    QString message;
    QString problem;
    return result_detail::readEnvelope(answer, code, message, problem);
}

CallStatus ServiceRules::statusOf(const AnswerOrigin &origin, const QString &code, const QString &message,
                                  bool malformed)
{
    CallStatus status;
    status.code = code;
    status.message = message;
    status.malformed = malformed || origin.malformed;
    // An outcome set by the origin wins over both the malformed flag and the code.
    if (origin.local) {
        status.outcome = *origin.local;
    } else if (malformed) {
        // A write answered with data it cannot have sent: it may have acted.
        status.outcome = origin.write ? CallOutcome::Unknown : CallOutcome::Failed;
    } else {
        status.outcome = status.ok() ? CallOutcome::Done : CallOutcome::Refused;
    }
    // Tested before malformed, so a write with unreadable data gets the unknown message while its
    // malformed flag stays set; a read in the same state is Failed and gets the malformed one.
    if (status.outcome == CallOutcome::Unknown) {
        status.message = CallStatus::unknownMessage();
    } else if (status.malformed) {
        status.message = CallStatus::malformedMessage();
    }
    return status;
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
        // Success with false or absent data raises the bar too, unlike in dataFlag.
        if (!value)
            bar.show(u.status);
        done(value, u.status);
    });
}

ServiceRules::Callback ServiceRules::dataFlag(Done<bool> done, ErrorBar bar)
{
    return make<bool>(AnswerReader::boolean(), [done = std::move(done), bar](Unwrapped<bool> u) {
        if (!u.status.ok())
            bar.show(u.status);
        done(u.status.ok() && u.result.data.value_or(false), u.status);
    });
}

ServiceRules::Callback ServiceRules::success(Done<bool> done, ErrorBar bar)
{
    return make<Json>(AnswerReader::any(), [done = std::move(done), bar](Unwrapped<Json> u) {
        if (!u.status.ok())
            bar.show(u.status);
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
    // Order and duplicates are kept: 7, 3, 7 gives "7,3,7", and no ids give an empty string.
    return parts.join(QLatin1Char(','));
}

} // namespace vantrel
