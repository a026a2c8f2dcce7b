#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// The provinces and cities of "assets/city.txt" (lines "code,level,province"
// for a province, "code,level,province,city" for a city, with a fifth field
// for districts). Read once and shared by every screen that offers them.
class CityList
{
public:
    QStringList provinces;  // names in file order
    QStringList entries;    // "province,city" in file order

    // The fields of one line, without its line ends.
    static QStringList fields(const QString &line);
    // 3 fields: a province; 4, or 5 whose fourth and fifth are equal: a city;
    // any other line is skipped.
    static CityList read(const QStringList &lines);
    // The asset's lines and their table, read on first use.
    static const QStringList &assetLines();
    static const CityList &shared();

    // The cities whose province field equals the name, in file order.
    QStringList citiesOf(const QString &province) const;
};

} // namespace vantrel
