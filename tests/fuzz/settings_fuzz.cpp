// libFuzzer target over the settings texts: the add-on price list of a
// record ("addServicePrice") and a pasted net-disk share message.
//
// The first byte picks the price list's type (1, 2 or any other); the rest
// is the text, read as UTF-8. Every pack read must write back to a text that
// reads as the same pack (for titles and services free of the separators),
// the share-link recognition must answer an address found in the text, and
// the box filters must keep only what their rules allow.
#include "model/setting_text.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using vantrel::PhotosPack;
using vantrel::SettingText;

namespace {

bool settingsFuzzClean(const QString &text)
{
    return !text.contains('-') && !text.contains(',') && !text.contains('#');
}

void settingsFuzzCheck(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 type = data[0] % 4;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const SettingText::AddServicePrice read = SettingText::readAddServicePrice(type, text);
    for (const PhotosPack &pack : read.packs) {
        bool clean = settingsFuzzClean(pack.title) && !pack.title.isEmpty();
        for (const QString &service : pack.services)
            clean = clean && settingsFuzzClean(service) && !service.isEmpty();
        if (!clean || pack.count < 0 || pack.price < 0 || pack.linePrice < 0 || pack.isRecommend < 0)
            continue;
        const SettingText::AddServicePrice again = SettingText::readAddServicePrice(3, pack.toStr());
        settingsFuzzCheck(again.packs.size() == 1 && !again.extraPhotoCents);
        const PhotosPack &back = again.packs.first();
        settingsFuzzCheck(back.count == pack.count && back.price == pack.price && back.title == pack.title
                          && back.linePrice == pack.linePrice && back.isRecommend == pack.isRecommend
                          && back.services == pack.services);
    }
    const QString written = SettingText::writeAddServicePrice(text.left(12), read.packs);
    settingsFuzzCheck(SettingText::readAddServicePrice(3, written).packs.size() <= read.packs.size());

    if (const auto link = SettingText::recogniseShareLink(text)) {
        settingsFuzzCheck(text.contains(link->url));
        settingsFuzzCheck(link->url.startsWith(QLatin1String("http://")) || link->url.startsWith(QLatin1String("https://")));
        const int vendor = SettingText::vendorOfLink(link->url);
        settingsFuzzCheck(vendor == 1 || vendor == 2);
    }
    const QString limit = SettingText::limitFilter(text);
    settingsFuzzCheck(text.startsWith(limit) && (limit.isEmpty() || limit.front() != '0'));
    const QString days = SettingText::daysFilter(text);
    settingsFuzzCheck(days.isEmpty() || (days == text && days.size() <= 3));
    SettingText::cents(text);
    SettingText::yuan(SettingText::cents(text));
    return 0;
}
