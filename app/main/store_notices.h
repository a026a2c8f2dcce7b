#pragma once

#include <QString>

class QObject;

namespace vantrel {

class KeyValueStore;

// Tells the user, on the page in view, when the settings file can't be kept:
// a damaged file found at start (set aside, never replaced) and a store that
// can't be written (a full disk, a read-only or missing folder), once for
// each cause until a save succeeds again. The application goes on with the
// settings in memory.
namespace StoreNotices {

// How long these notices stay: they carry a sentence to read.
constexpr int kNoticeSeconds = 8;

// "设置无法保存：" and why, for a save that failed with the system's error
// number in `folder`; the content says what it means.
QString saveFailedTitle(int systemError, const QString &folder);
QString saveFailedContent(const QString &folder);
// The notice for a store whose file load() found damaged; empty when it was sound.
QString brokenTitle(const KeyValueStore &store);
QString brokenContent(const KeyValueStore &store);

// Tells what load() found now and every new cause of failed saves from now
// on, each on the next turn of the event loop (when a page is shown), for as
// long as context lives.
void watch(KeyValueStore *store, bool loaded, QObject *context);

} // namespace StoreNotices

} // namespace vantrel
