#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

enum class Gender : int {
    unknown = 0,
    male = 1,
    female = 2,
};

// "未知", "男", "女" for 0, 1, 2; "" for another value or none.
QString genderText(std::optional<qint64> gender);

} // namespace vantrel
