/*
 * Turns loosely typed JSON values from the key-value store into whole numbers the program can use,
 * and writes them back. A read goes from value() through fromStored() to storedWhole(); a number
 * setting then clamps the result, while a choice setting takes it only when it is among its
 * choices. Writes apply the same rule before setValue() and save(). The settings are
 * function-local statics, built on first call and handed out by reference; they cache no stored
 * value, so a change in the store shows at the next read.
 */
#include "platform/stored_settings.h"

#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel {

namespace {

// `none` goes with a successful read as well as with a value that is no whole number, so it means
// something only together with the optional that storedWhole() returns.
enum class Whole { none, below, above };

// A stored JSON number as a whole number: an integer, or a real without a
// fraction (20.0); no value for anything else. One beyond 64 bits tells on
// which side it lies, for the range to take it in.
std::optional<qint64> storedWhole(const nlohmann::ordered_json &stored, Whole &outside)
{
    outside = Whole::none;
    // Asked before is_number_integer(), which is true for unsigned values as well: a number above
    // the qint64 maximum would be read there as a different one.
    if (stored.is_number_unsigned()) {
        const auto number = stored.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            outside = Whole::above;
            return std::nullopt;
        }
        return qint64(number);
    }
    if (stored.is_number_integer())
        return stored.get<qint64>();
    if (stored.is_number_float()) {
        const double number = stored.get<double>();
        // Infinity has to be refused by name, since trunc() leaves it unchanged and it would pass
        // as a whole number.
        if (!std::isfinite(number) || number != std::trunc(number))
            return std::nullopt;
        // 2^63 is one more than the largest qint64, hence >= here; -2^63 is the smallest qint64
        // and still fits, hence < below. Converting a double outside these bounds is undefined
        // behaviour.
        if (number >= 9223372036854775808.0)
            outside = Whole::above;
        else if (number < -9223372036854775808.0)
            outside = Whole::below;
        else
            return qint64(number);
    }
    return std::nullopt;
}

} // namespace

NumberSetting::NumberSetting(StoredKey key, int fallback, int low, int high)
    : _key(key), _fallback(fallback), _low(low), _high(high)
{
    // std::clamp in bounded() needs low <= high, and the default is returned without clamping, so
    // it must lie in the range itself.
    Q_ASSERT(low <= fallback && fallback <= high);
}

int NumberSetting::bounded(qint64 number) const
{
    // Clamped in 64 bits and narrowed afterwards: 4294967301 in a range of 1 to 10 gives 10, where
    // a cast to int first would leave 5.
    return int(std::clamp<qint64>(number, _low, _high));
}

int NumberSetting::fromStored(const nlohmann::ordered_json &stored) const
{
    Whole outside = Whole::none;
    if (const std::optional<qint64> number = storedWhole(stored, outside))
        return bounded(*number);
    // A number too large for 64 bits still goes to the nearer end of the range, so 1e30 gives
    // _high; a text, a fraction or null gives the default.
    switch (outside) {
    case Whole::above:
        return _high;
    case Whole::below:
        return _low;
    case Whole::none:
        break;
    }
    return _fallback;
}

int NumberSetting::value(const KeyValueStore *store) const
{
    return store ? fromStored(store->value(_key)) : _fallback;
}

int NumberSetting::store(KeyValueStore *store, int number) const
{
    // Clamped outside the store check, so the caller gets the number in force even when there is
    // no store to write to.
    const int held = bounded(number);
    if (store) {
        store->setValue(_key, held);
        store->save();
    }
    return held;
}

ChoiceSetting::ChoiceSetting(StoredKey key, int fallback, std::initializer_list<Choice> choices)
    : _key(key), _fallback(fallback), _choices(choices)
{
}

QList<QPair<QString, int>> ChoiceSetting::options() const
{
    QList<QPair<QString, int>> out;
    out.reserve(qsizetype(_choices.size()));
    for (const Choice &choice : _choices)
        out.append({QString::fromUtf8(choice.label), choice.value});
    return out;
}

bool ChoiceSetting::offers(qint64 value) const
{
    // Compared in 64 bits, so a number beyond int matches no choice instead of wrapping onto one.
    // fromStored() relies on this when it narrows to int.
    return std::any_of(_choices.begin(), _choices.end(), [value](const Choice &c) { return c.value == value; });
}

int ChoiceSetting::fromStored(const nlohmann::ordered_json &stored) const
{
    Whole outside = Whole::none;
    const std::optional<qint64> number = storedWhole(stored, outside);
    // Nothing is moved to the nearest choice: 82 among 70, 80, 90 and 96 gives the default. Which
    // side an oversized number lies on makes no difference here.
    return number && offers(*number) ? int(*number) : _fallback;
}

int ChoiceSetting::value(const KeyValueStore *store) const
{
    return store ? fromStored(store->value(_key)) : _fallback;
}

bool ChoiceSetting::store(KeyValueStore *store, int value) const
{
    // A default that is not among the choices is refused too, such as 85 for draftQuality().
    // Without a store an offered value still answers true.
    if (!offers(value))
        return false;
    if (store) {
        store->setValue(_key, value);
        store->save();
    }
    return true;
}

const NumberSetting &StoredSettings::uploadsAtOnce()
{
    static const NumberSetting setting(StoredKeys::taskNumSaveTime, 5, 1, 10);
    return setting;
}

const ChoiceSetting &StoredSettings::draftQuality()
{
    // While the default 85 is in force, value() matches no entry of options().
    static const ChoiceSetting setting(StoredKeys::draftCompressQuality, 85,
                                       {{"低", 70}, {"中", 80}, {"高", 90}, {"超高", 96}});
    return setting;
}

const ChoiceSetting &StoredSettings::fastDraftQuality()
{
    // The same key as draftQuality() with one more choice, so one stored value can read
    // differently: 100 is the original here, but draftQuality() does not offer it and reads 85.
    static const ChoiceSetting setting(StoredKeys::draftCompressQuality, 100,
                                       {{"低", 70}, {"中", 80}, {"高", 90}, {"超高", 96}, {"原图", 100}});
    return setting;
}

const NumberSetting &StoredSettings::draftSize()
{
    static const NumberSetting setting(StoredKeys::draftCompressSize, 2, 1, 20);
    return setting;
}

const ChoiceSetting &StoredSettings::finalQuality()
{
    static const ChoiceSetting setting(StoredKeys::finalCompressQuality, 100,
                                       {{"低", 75}, {"中", 85}, {"高", 95}, {"原图", 100}});
    return setting;
}

const NumberSetting &StoredSettings::finalSize()
{
    static const NumberSetting setting(StoredKeys::finalCompressSize, 20, 4, 40);
    return setting;
}

const ChoiceSetting &StoredSettings::trailerQuality()
{
    static const ChoiceSetting setting(StoredKeys::trailerCompressQuality, 80, {{"低", 65}, {"中", 80}, {"高", 95}});
    return setting;
}

const NumberSetting &StoredSettings::trailerSize()
{
    static const NumberSetting setting(StoredKeys::trailerCompressSize, 2, 1, 20);
    return setting;
}

std::optional<qint64> StoredSettings::runningBuild(const KeyValueStore *store)
{
    if (!store)
        return std::nullopt;
    const nlohmann::ordered_json stored = store->value(StoredKeys::version);
    if (stored.is_number()) {
        // No range applies to a build number, so one beyond 64 bits gives no value, whichever side
        // it lies on.
        Whole outside = Whole::none;
        return storedWhole(stored, outside);
    }
    if (!stored.is_string())
        return std::nullopt;
    bool ok = false;
    // `ok` turns false for an empty text, stray characters or a number beyond 64 bits: " 120 " is
    // 120, while "1.2.0" is no build.
    const qint64 build = QString::fromStdString(stored.get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(build) : std::nullopt;
}

} // namespace vantrel
