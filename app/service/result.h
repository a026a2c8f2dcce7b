#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace vantrel {

// The non-generic parts, shared by every Result<T>.
namespace result_detail {
bool readEnvelope(const nlohmann::ordered_json &answer, QString &code, QString &message,
                  QString &problem);
void logMalformed(const QString &problem);
} // namespace result_detail

// The backend's answer envelope: "code" ("0000" is success), "message" and
// the payload "data" read into the caller's type.
template <typename T>
struct Result
{
    using Reader = std::function<T(const nlohmann::ordered_json &)>;

    QString code;
    QString message;
    std::optional<T> data;

    // Builds a result from an answer map. The reader runs only on data that is
    // present and not null. Nothing is thrown: an answer that is no envelope,
    // or data that the reader refuses, gives the failed result
    // {"9999", "数据读取失败，请重试"} and a debug line.
    static Result fromJson(const nlohmann::ordered_json &answer, const Reader &reader)
    {
        Result result;
        QString problem;
        if (!result_detail::readEnvelope(answer, result.code, result.message, problem))
            return failed(problem);
        const auto data = answer.find("data");
        if (data == answer.end() || data->is_null())
            return result;
        try {
            result.data.emplace(reader(*data));
        } catch (const std::exception &e) {
            return failed(QString::fromUtf8(e.what()));
        } catch (...) {
            return failed(QStringLiteral("unknown reader failure"));
        }
        return result;
    }

    static Result failed(const QString &problem)
    {
        result_detail::logMalformed(problem);
        Result result;
        result.code = QStringLiteral("9999");
        result.message = QStringLiteral("数据读取失败，请重试");
        return result;
    }
};


} // namespace vantrel
