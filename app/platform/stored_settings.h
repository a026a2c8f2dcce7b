#pragma once

#include "platform/stored_keys.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <optional>
#include <vector>

namespace vantrel {

class KeyValueStore;

// A whole-number setting of the key-value store: its key, its default and
// its range, declared once (StoredSettings) and read and written through it
// alone, by the screen that shows it and by the code that acts on it, so
// both hold the same value.
class NumberSetting
{
public:
    NumberSetting(StoredKey key, int fallback, int low, int high);

    StoredKey key() const { return _key; }
    int fallback() const { return _fallback; }
    int low() const { return _low; }
    int high() const { return _high; }

    // What the setting holds: the stored whole number brought into the
    // range (20 of 1 to 10 is 10, 0 is 1); the default when nothing is
    // stored or what is stored is no whole number (a text, a fraction).
    int value(const KeyValueStore *store) const;
    int bounded(qint64 number) const;
    // Stores `number` brought into the range and writes the store's file;
    // answers what was stored.
    int store(KeyValueStore *store, int number) const;
    // The value a stored JSON value stands for, by the rule of `value`.
    int fromStored(const nlohmann::ordered_json &stored) const;

private:
    StoredKey _key;
    int _fallback;
    int _low;
    int _high;
};

// A setting that holds one of a few named values (a JPEG quality): a stored
// value that is none of them, or none, holds the default, which need not be
// one of them (85 among 70, 80, 90 and 96).
class ChoiceSetting
{
public:
    struct Choice
    {
        const char *label; // UTF-8
        int value;
    };

    ChoiceSetting(StoredKey key, int fallback, std::initializer_list<Choice> choices);

    StoredKey key() const { return _key; }
    int fallback() const { return _fallback; }
    // The choices in display order: label and value.
    QList<QPair<QString, int>> options() const;
    bool offers(qint64 value) const;

    int value(const KeyValueStore *store) const;
    // Stores a value it offers and writes the store's file; another value is
    // not stored. Answers whether it was.
    bool store(KeyValueStore *store, int value) const;
    int fromStored(const nlohmann::ordered_json &stored) const;

private:
    StoredKey _key;
    int _fallback;
    std::vector<Choice> _choices;
};

// Every setting that more than one screen or worker reads, declared once.
struct StoredSettings
{
    // How many uploads run at a time: shown by the settings' upload tab, and
    // the limit the upload queue schedules by.
    static const NumberSetting &uploadsAtOnce();

    // The draft upload's quality and size, shared by a project's draft
    // upload and the group's member creation. A fast project's draft upload
    // offers the original as well and starts at it: the same key, read with
    // the choices its dialog offers.
    static const ChoiceSetting &draftQuality();
    static const ChoiceSetting &fastDraftQuality();
    static const NumberSetting &draftSize();
    // The final and trailer uploads' (their dialogs' slider ranges).
    static const ChoiceSetting &finalQuality();
    static const NumberSetting &finalSize();
    static const ChoiceSetting &trailerQuality();
    static const NumberSetting &trailerSize();

    // The build number the running application stored at start under
    // "version": a whole number, or its decimal text (spaces around it
    // allowed); no value without one. The home page, its controller and the
    // version dialog all compare the latest build with this.
    static std::optional<qint64> runningBuild(const KeyValueStore *store);
};

} // namespace vantrel
