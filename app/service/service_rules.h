#pragma once

// The handling rules of the service methods: how a method turns the answer
// of its one call into the value it hands its caller, and when it shows the
// error bar. Every service method uses exactly one rule; none re-implements
// one.
//
// Usage. A method builds its parameter map (JsonWriter keeps the wire order;
// `addIfPresent` for keys sent only when given, `add` of an empty optional
// for always-sent keys, which then travel as "null"), makes its one
// BaseService call, and passes the callback that its rule makes from the
// caller's `Done`:
//
//   void StaffService::getList(QObject *context, Done<QList<Staff>> done) const
//   {
//       getData(QStringLiteral("/staff/list"), Json::object(), context,
//               ServiceRules::list<Staff>(std::move(done)));
//   }
//
// (A write is sent through its declaration instead, write.h; the runner
// reads its answer with the same unwrapping.)
//
// Every `Done` gets the rule's value and the call's status. The value is
// never absent where the rule promises a list, a number or a flag (an empty
// list, 0, false or the row's fallback stands in); the status tells a failed
// call from a real empty answer, for callers that offer a retry:
//
//   service.getList(this, [this](QList<Staff> staff, const CallStatus &status) {
//       _staff = std::move(staff);
//       _loadFailed = !status.ok();
//   });
//
// Readers (answer_reader.h): `record<T>` / `list<T>` use T::fromJson; the
// overloads that take a reader cover values, lists read in place and
// anything else. Data of the wrong kind is a malformed answer: the status
// is then {"9999", "数据读取失败，请重试"} with `malformed` set, and the rule
// runs as for any failure.
//
// The status's outcome (call_status.h) tells a refusal from a failure and
// from a write whose outcome is unknown (the write runner tells and settles
// the last).
//
// The `Done` runs on the UI thread and never after the call's context is
// gone (BaseService guarantees it). No exception leaves a rule.

#include "model/json.h"
#include "service/answer_elements.h"
#include "service/answer_reader.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/error_bar.h"
#include "service/result.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

namespace vantrel {

class ServiceRules
{
public:
    using Callback = BaseService::Callback;
    template <class V> using Reader = AnswerReader::Reader<V>;

    // The answer as the rules see it: the Result with the data as read, and
    // the call's status.
    template <class V> struct Unwrapped
    {
        Result<V> result;
        CallStatus status;
    };

    template <class V> static Unwrapped<V> unwrap(const Json &answer, const AnswerOrigin &origin, const Reader<V> &reader)
    {
        bool readerFailed = false;
        const Reader<V> guarded = [&](const Json &data) -> V {
            try {
                return reader(data);
            } catch (...) {
                readerFailed = true;
                throw;
            }
        };
        Unwrapped<V> out{Result<V>::fromJson(answer, guarded), {}};
        out.status = statusOf(origin, out.result.code, out.result.message, readerFailed || !isEnvelope(answer));
        // The caller that tests the code itself sees the outcome's text too.
        out.result.message = out.status.message;
        return out;
    }

    // The status of an answer read as given: its outcome from its origin
    // (an answer made by the HTTP base), or from the code; an unknown or
    // malformed one with the message of its kind.
    static CallStatus statusOf(const AnswerOrigin &origin, const QString &code, const QString &message,
                               bool malformed);

    // `list`: the list read from the data; an empty list when there is none,
    // also on a failure (the status tells). No bar.
    template <class T> static Callback list(Done<QList<T>> done)
    {
        // The records are made while the answer is parsed.
        auto elements = std::make_shared<RecordElements<T>>();
        Reader<QList<T>> reader = [elements](const Json &data) { return elements->take(data); };
        return Callback(list<T>(std::move(reader), std::move(done)), std::move(elements));
    }
    template <class T> static Callback list(Reader<QList<T>> reader, Done<QList<T>> done)
    {
        return make<QList<T>>(std::move(reader), [done = std::move(done)](Unwrapped<QList<T>> u) {
            done(std::move(u.result.data).value_or(QList<T>()), u.status);
        });
    }

    // `raw`: the data as read, whatever the code; no value without data.
    template <class V> static Callback raw(Reader<V> reader, Done<std::optional<V>> done)
    {
        return make<V>(std::move(reader), [done = std::move(done)](Unwrapped<V> u) {
            done(std::move(u.result.data), u.status);
        });
    }
    template <class T> static Callback raw(Done<std::optional<T>> done)
    {
        return raw<T>(AnswerReader::record<T>(), std::move(done));
    }
    // `raw` with a fallback that stands in for no value.
    template <class V> static Callback rawOr(Reader<V> reader, V fallback, Done<V> done)
    {
        return make<V>(std::move(reader), [fallback = std::move(fallback), done = std::move(done)](Unwrapped<V> u) {
            done(std::move(u.result.data).value_or(fallback), u.status);
        });
    }

    // `count`: the integer of the data on success; 0 otherwise. No bar.
    static Callback count(Done<qint64> done);

    // `flag`: true only for success with the data true; otherwise the bar
    // and false.
    static Callback flag(Done<bool> done, ErrorBar bar = ErrorBar::standard());
    // `data flag`: on success the data's boolean (false without data), no
    // bar; on a failure the bar and false.
    static Callback dataFlag(Done<bool> done, ErrorBar bar = ErrorBar::standard());
    // `success`: true on success whatever the data; otherwise the bar and false.
    static Callback success(Done<bool> done, ErrorBar bar = ErrorBar::standard());
    // `quiet success`: true on success, false otherwise; no bar.
    static Callback quietSuccess(Done<bool> done);

    // `record`: on success the data as read (no value without data), no
    // bar; on a failure the bar and no value.
    template <class V> static Callback record(Reader<V> reader, Done<std::optional<V>> done,
                                              ErrorBar bar = ErrorBar::standard())
    {
        return make<V>(std::move(reader), [done = std::move(done), bar](Unwrapped<V> u) {
            if (!u.status.ok()) {
                bar.show(u.status);
                done(std::nullopt, u.status);
                return;
            }
            done(std::move(u.result.data), u.status);
        });
    }
    template <class T> static Callback record(Done<std::optional<T>> done, ErrorBar bar = ErrorBar::standard())
    {
        return record<T>(AnswerReader::record<T>(), std::move(done), bar);
    }
    // `record` with a fallback that stands in for no value.
    template <class V> static Callback recordOr(Reader<V> reader, V fallback, Done<V> done,
                                                ErrorBar bar = ErrorBar::standard())
    {
        return record<V>(std::move(reader), withFallback(std::move(fallback), std::move(done)), bar);
    }

    // `quiet record`: on success the data as read; otherwise no value. No bar.
    template <class V> static Callback quietRecord(Reader<V> reader, Done<std::optional<V>> done)
    {
        return make<V>(std::move(reader), [done = std::move(done)](Unwrapped<V> u) {
            done(u.status.ok() ? std::move(u.result.data) : std::nullopt, u.status);
        });
    }
    template <class T> static Callback quietRecord(Done<std::optional<T>> done)
    {
        return quietRecord<T>(AnswerReader::record<T>(), std::move(done));
    }
    // `quiet record` with a fallback that stands in for no value.
    template <class V> static Callback quietRecordOr(Reader<V> reader, V fallback, Done<V> done)
    {
        return quietRecord<V>(std::move(reader), withFallback(std::move(fallback), std::move(done)));
    }

    // `result`: the whole Result to the caller, which tests the code itself.
    template <class V> static Callback result(Reader<V> reader, Done<Result<V>> done)
    {
        return make<V>(std::move(reader), [done = std::move(done)](Unwrapped<V> u) {
            done(std::move(u.result), u.status);
        });
    }
    template <class T> static Callback result(Done<Result<T>> done)
    {
        return result<T>(AnswerReader::record<T>(), std::move(done));
    }

    // The text of a list of ids as the backend takes it: decimals joined by ",".
    static QString joinIds(const QList<qint64> &ids);

private:
    static bool isEnvelope(const Json &answer);

    template <class V, class Apply> static Callback make(Reader<V> reader, Apply apply)
    {
        return [reader = std::move(reader), apply = std::move(apply)](const Json &answer, const AnswerOrigin &origin) {
            apply(unwrap<V>(answer, origin, reader));
        };
    }

    template <class V> static Done<std::optional<V>> withFallback(V fallback, Done<V> done)
    {
        return [fallback = std::move(fallback), done = std::move(done)](std::optional<V> value,
                                                                       const CallStatus &status) {
            done(std::move(value).value_or(fallback), status);
        };
    }
};

} // namespace vantrel
