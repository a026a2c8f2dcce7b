#pragma once

#include <QString>

namespace vantrel::standin {

// Packages and portfolios are kept alike: one table each for the items,
// their categories, tags and photos, told apart by `kind`. The paths and
// permission keys of each kind live here once.
struct ShowcaseKind
{
    const char *kind;          // the value of the tables' "kind" column
    const char *root;          // "/combo" or "/portfolio"
    const char *photoRoot;     // "/photo/combo" or "/photo/port"
    const char *ownerKey;      // the photo record's owner key: "comboId" or "portId"
    const char *viewKey;       // permission to read
    const char *manageKey;     // permission to write
    const char *missing;       // the message for an unknown item

    bool isCombo() const { return QLatin1String(kind) == QLatin1String("combo"); }
    QString path(const char *tail) const { return QLatin1String(root) + QLatin1String(tail); }
    QString photoPath(const char *tail) const { return QLatin1String(photoRoot) + QLatin1String(tail); }

    static const ShowcaseKind &combo();
    static const ShowcaseKind &portfolio();
};

} // namespace vantrel::standin
