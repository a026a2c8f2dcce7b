#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel::standin {

class ObjectStore;

// The customer import template on the CDN ("批量上传客户模板.xlsx"): written
// the first time it is asked for and kept in the object store.
class CustomerTemplate
{
public:
    static QString key();
    static std::optional<QByteArray> materialise(ObjectStore &objects, const QString &key);
    // The workbook: the header row and two filled example rows.
    static QByteArray workbook();
};

} // namespace vantrel::standin
