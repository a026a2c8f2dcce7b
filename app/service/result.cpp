#include "service/result.h"

#include "utils/shown_text.h"

#include <QDebug>

namespace vantrel::result_detail {

bool readEnvelope(const nlohmann::ordered_json &answer, QString &code, QString &message,
                  QString &problem)
{
    if (!answer.is_object()) {
        problem = QStringLiteral("the answer is not a JSON object");
        return false;
    }
    const auto codeIt = answer.find("code");
    if (codeIt == answer.end() || !codeIt->is_string()) {
        problem = QStringLiteral("the answer's \"code\" is missing or not text");
        return false;
    }
    const auto messageIt = answer.find("message");
    if (messageIt == answer.end() || messageIt->is_null()) {
        message = QStringLiteral("未知错误");
    } else if (messageIt->is_string()) {
        // Shown as it is to the user: nothing in it may reorder or hide text.
        message = ShownText::clean(QString::fromStdString(messageIt->get_ref<const std::string &>()));
    } else {
        problem = QStringLiteral("the answer's \"message\" is not text");
        return false;
    }
    code = QString::fromStdString(codeIt->get_ref<const std::string &>());
    return true;
}

void logMalformed(const QString &problem)
{
    // Only the reason: the answer itself may hold account data.
    qDebug().noquote() << "malformed answer:" << problem;
}

} // namespace vantrel::result_detail
