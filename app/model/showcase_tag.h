#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel {

class JsonReader;

// A second-level tag of packages or portfolios, under a first-level category.
class ShowcaseTag
{
public:
    qint64 id = 0;
    qint64 categoryId = 0;
    QString title;
    qint64 orderNum = 0;

protected:
    void readShowcaseTag(const JsonReader &r);
};

} // namespace vantrel
