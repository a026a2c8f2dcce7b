#pragma once

#include "model/photos_pack.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The texts of the settings boxes and of the add-on price list, read and
// written by rules that never go through binary floating point.
class SettingText
{
public:
    // The net disk whose share links open in the mini program.
    static constexpr const char *kNetDiskHost = "pan.baidu.com";
    static constexpr const char *kNetDiskSharePrefix = "https://pan.baidu.com/s/";

    // A yuan box as integer cents: "19.99" gives 1999, "0.09" 9; an empty
    // box or one that is no decimal number ("1.2.3") gives 0.
    static qint64 cents(const QString &yuanText);
    // Cents as the text a yuan box starts with ("0" for zero or less).
    static QString yuan(qint64 cents);

    // The add-on price list ("addServicePrice") of a record.
    struct AddServicePrice
    {
        std::optional<qint64> extraPhotoCents; // the per-photo price item, when there is one
        QList<PhotosPack> packs;               // the packs that could be read; malformed items are skipped
    };
    // Type 1: the whole text is the per-photo price; type 2: short-form packs
    // only; any other type: an optional leading price item, then packs.
    static AddServicePrice readAddServicePrice(qint64 type, const QString &text);
    // The per-photo price in cents with ".0" (when the box is not empty),
    // then each pack in its full form, joined by ",".
    static QString writeAddServicePrice(const QString &extraPhotoPrice, const QList<PhotosPack> &packs);

    // A pasted share message: the first web address in it and the
    // extraction code after "提取码:" (empty when there is none).
    struct ShareLink
    {
        QString url;
        QString code;
    };
    static std::optional<ShareLink> recogniseShareLink(const QString &text);
    // 1 when the address is on the supported net disk's host, else 2.
    static int vendorOfLink(const QString &url);
    // 1 when a saved link is empty or starts with the net disk's share prefix, else 2.
    static int vendorOfSavedLink(const QString &url);

    // The picker-limit box keeps the leading run of a whole number from 1 up.
    static QString limitFilter(const QString &typed);
    // The days box keeps its text only while it is a whole number from 1 up
    // without a leading zero and at most three digits, else it empties.
    static QString daysFilter(const QString &typed);
};

} // namespace vantrel
