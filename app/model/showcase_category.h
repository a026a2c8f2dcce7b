#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

class JsonReader;

// A first-level category of packages or portfolios. The lists put one made
// in code with id 0 at their head for "all"; it is never sent.
class ShowcaseCategory
{
public:
    ShowcaseCategory() = default;
    ShowcaseCategory(qint64 count, qint64 id, qint64 orderNum, const QString &title,
                     std::optional<QString> cover = std::nullopt);

    qint64 id = 0;
    QString title;
    std::optional<QString> cover;
    qint64 count = 0; // entries filed under it
    qint64 orderNum = 0;

protected:
    void readShowcaseCategory(const JsonReader &r);
};

} // namespace vantrel
