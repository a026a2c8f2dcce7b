/*
 * Converts package variants from and to JSON and compares them by their options alone. Equality
 * and hash both go through sortedSpec, so they agree whatever order the items came in, as a hash
 * container needs.
 */
#include "model/combo_sku.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

// Title and value of every item, ordered by title (then value, so that the
// order is the same whatever order the items came in).
QList<std::pair<QString, QString>> sortedSpec(const ComboSku &sku)
{
    QList<std::pair<QString, QString>> pairs;
    pairs.reserve(sku.spec.size());
    for (const ComboSpecItem &item : sku.spec)
        pairs.append({item.specTitle, item.val});
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

QString ComboSku::specsStr() const
{
    QStringList texts;
    for (const ComboSpecItem &item : spec)
        texts.append(item.displayText());
    return texts.join(QStringLiteral("，"));
}

ComboSku ComboSku::fromJson(const Json &json)
{
    const JsonReader r(json);
    ComboSku s;
    // Read as an array under "spec", while toJson writes the items as text under "specs": the
    // output of toJson is not input for fromJson.
    s.spec = r.list<ComboSpecItem>("spec");
    s.id = r.integer("id");
    r.integer("cid"); // checked, not kept
    s.price = r.nonNegative("price");
    s.isDefault = r.integer("isDefault");
    s.status = r.integer("status");
    return s;
}

Json ComboSku::toJson() const
{
    return JsonWriter()
        .add("id", id)
        .add("specs", JsonWriter::jsonText(JsonWriter::arrayOf(spec)))
        .add("price", price)
        .add("isDefault", isDefault)
        .add("status", status)
        .take();
}

bool operator==(const ComboSku &a, const ComboSku &b)
{
    // The size test spares the copying and sorting when the counts differ.
    return a.spec.size() == b.spec.size() && sortedSpec(a) == sortedSpec(b);
}

size_t qHash(const ComboSku &sku, size_t seed)
{
    size_t hash = seed;
    // Each result seeds the next call, so the order of the pairs matters and the sorted list is
    // required; no items give the seed itself.
    for (const auto &[title, value] : sortedSpec(sku))
        hash = ::qHash(value, ::qHash(title, hash));
    return hash;
}

} // namespace vantrel
