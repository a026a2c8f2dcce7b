#include "main/store_notices.h"

#include "platform/key_value_store.h"
#include "platform/router.h"
#include "utils/file/file_failure.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace vantrel::StoreNotices {

namespace {

QString storeFolder(const KeyValueStore &store)
{
    return QDir::toNativeSeparators(QFileInfo(store.filePath()).absolutePath());
}

} // namespace

QString saveFailedTitle(int systemError, const QString &folder)
{
    QString why;
    switch (FileFailures::ofWrite(systemError, folder)) {
    case FileFailure::diskFull:
        why = QStringLiteral("磁盘空间不足");
        break;
    case FileFailure::folderNotWritable:
        why = QStringLiteral("数据文件夹无法写入");
        break;
    case FileFailure::folderMissing:
        why = QStringLiteral("数据文件夹无法创建");
        break;
    default:
        why = QStringLiteral("写入失败");
        break;
    }
    return QStringLiteral("设置无法保存：") + why;
}

QString saveFailedContent(const QString &folder)
{
    return QStringLiteral("本次的更改在退出前仍然有效，但下次启动时不会保留。数据文件夹：%1").arg(folder);
}

QString brokenTitle(const KeyValueStore &store)
{
    if (store.brokenFile().isEmpty())
        return {};
    return store.keys().isEmpty() ? QStringLiteral("设置文件已损坏，已恢复为默认设置")
                                  : QStringLiteral("设置文件已损坏，未能读出的设置已恢复为默认");
}

QString brokenContent(const KeyValueStore &store)
{
    if (store.brokenFile().isEmpty())
        return {};
    return QStringLiteral("原文件已另存为 %1").arg(QDir::toNativeSeparators(store.brokenFile()));
}

void watch(KeyValueStore *store, bool loaded, QObject *context)
{
    if (!store)
        return;
    QPointer<KeyValueStore> watched(store);
    if (!loaded) {
        // Read now: the start adds entries of its own before the page is up.
        const bool setAside = !store->brokenFile().isEmpty();
        const QString title = setAside ? brokenTitle(*store) : QStringLiteral("设置文件无法读取，已使用默认设置");
        // Neither read nor set aside: the file is left alone and the saves
        // fail, which the next notice tells.
        const QString content = setAside ? brokenContent(*store)
                                         : QStringLiteral("原文件保持不变：%1")
                                               .arg(QDir::toNativeSeparators(store->filePath()));
        QTimer::singleShot(0, context, [title, content] {
            ViewUtil::showGlobalInfoBarFor(kNoticeSeconds, title, content, InfoBarSeverity::warning);
        });
    }
    // The title last told; a save that succeeds forgets it, so that the
    // next failure is told again.
    auto told = std::make_shared<QString>();
    QObject::connect(store, &KeyValueStore::saveRecovered, context, [told] { told->clear(); });
    QObject::connect(store, &KeyValueStore::saveFailed, context, [watched, context, told](int systemError) {
        if (!watched)
            return;
        // The sign-in page tells why no sign-in can be kept, in one bar of
        // its own: a second bar saying the change holds until exit would
        // contradict it.
        if (const Router *router = Router::shared(); router && router->currentName() == QStringLiteral("login"))
            return;
        const QString folder = storeFolder(*watched);
        const QString title = saveFailedTitle(systemError, folder);
        if (title == *told)
            return;
        *told = title;
        QTimer::singleShot(0, context, [title, folder] {
            ViewUtil::showGlobalInfoBarFor(kNoticeSeconds, title, saveFailedContent(folder), InfoBarSeverity::error);
        });
    });
}

} // namespace vantrel::StoreNotices
