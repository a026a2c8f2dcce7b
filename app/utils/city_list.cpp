/*
 * Loads a comma-separated asset into a list of provinces and a flat list of "province,city"
 * strings, and finds a province's cities by scanning the flat list. shared() passes assetLines()
 * through read(), which cuts lines with fields(). Both results are function-local statics, so a
 * failed open leaves the tables empty until the program ends.
 */
#include "utils/city_list.h"

#include <QFile>

namespace vantrel {

QStringList CityList::fields(const QString &line)
{
    QString clean = line;
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return clean.split(QLatin1Char(','));
}

CityList CityList::read(const QStringList &lines)
{
    CityList list;
    for (const QString &line : lines) {
        const QStringList f = fields(line);
        // A blank line splits into one empty field, so it matches neither count.
        if (f.size() == 3)
            list.provinces << f[2];
        else if (f.size() == 4 || (f.size() == 5 && f[3] == f[4]))
            list.entries << f[2] + QLatin1Char(',') + f[3];
    }
    return list;
}

const QStringList &CityList::assetLines()
{
    static const QStringList lines = [] {
        QFile file(QStringLiteral(":/assets/city.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                              : QStringList();
    }();
    return lines;
}

const CityList &CityList::shared()
{
    static const CityList list = read(assetLines());
    return list;
}

QStringList CityList::citiesOf(const QString &province) const
{
    QStringList cities;
    for (const QString &entry : entries) {
        // read() joins two comma-free fields, so this finds the comma it put between them.
        const qsizetype comma = entry.lastIndexOf(QLatin1Char(','));
        if (entry.left(comma) == province)
            cities << entry.mid(comma + 1);
    }
    return cities;
}

} // namespace vantrel
