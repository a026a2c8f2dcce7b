/*
 * Keeps the choices of an upload dialog and turns the chosen files into items for the upload
 * queue. The two concrete controllers add no behaviour: they pass their target, kind and pair of
 * store keys to the shared base. `onReady` lets remembered values replace the defaults, the
 * setters write new choices back to the store, and `upload` copies the current quality and size
 * into the items, so a later change does not reach items already built.
 */
#include "controller/combo/photo_combo_upload_controller.h"

#include "controller/upload/upload_controller.h"
#include "controller/upload/upload_kind.h"
#include "model/json_reader.h"
#include "platform/key_value_store.h"
#include "platform/stored_keys.h"
#include "model/combo.h"
#include "model/portfolio.h"

#include <QFileInfo>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// One slot for the whole process, so a function set here serves package and portfolio uploads
// alike. An empty function means the queue is used.
ShowcaseUploadController::HandOver &comboUploadHandOver()
{
    static ShowcaseUploadController::HandOver handOver;
    return handOver;
}

} // namespace

ShowcaseUploadController::ShowcaseUploadController(UploadTarget target, int kind, StoredKey qualityKey,
                                                   StoredKey sizeKey, QWidget *dialog, QStringList files)
    : _target(std::move(target))
    , _kind(kind)
    , _qualityKey(qualityKey)
    , _sizeKey(sizeKey)
    , _dialog(dialog)
    , _files(std::move(files))
{
}

ShowcaseUploadController::~ShowcaseUploadController() = default;

PhotoComboUploadController::PhotoComboUploadController(const Combo &combo, QWidget *dialog, QStringList files)
    : ShowcaseUploadController(UploadTarget::of(combo), UploadKind::combo, StoredKeys::comboCompressQuality,
                               StoredKeys::comboCompressSize, dialog, std::move(files))
{
}

PhotoPortUploadController::PhotoPortUploadController(const Portfolio &portfolio, QWidget *dialog, QStringList files)
    : ShowcaseUploadController(UploadTarget::of(portfolio), UploadKind::port, StoredKeys::portCompressQuality,
                               StoredKeys::portCompressSize, dialog, std::move(files))
{
}

void ShowcaseUploadController::setHandOver(HandOver handOver)
{
    comboUploadHandOver() = std::move(handOver);
}

void ShowcaseUploadController::onReady()
{
    initCompressParam();
}

void ShowcaseUploadController::initCompressParam()
{
    KeyValueStore *store = KeyValueStore::shared();
    if (store) {
        const auto quality = store->value(_qualityKey);
        // An empty optional equals none of the three numbers, so a missing or unreadable value
        // leaves the quality as it was.
        if (const std::optional<qint64> q = JsonReader::wholeNumber(quality); q == 70 || q == 80 || q == 90)
            _quality = int(*q);
        // A stored size counts only within the range the dialog offers.
        const auto size = store->value(_sizeKey);
        // A stored number that yields no whole value from 2 to 8 becomes 5, while a value that is
        // no number leaves the size untouched.
        if (size.is_number())
            _size = int(JsonReader::wholeNumberIn(size, 2, 8).value_or(5));
    }
    emit changed();
}

void ShowcaseUploadController::setQuality(int quality)
{
    // Other values are dropped without a signal, unlike `setSize`, which pulls them into range.
    if (quality != 70 && quality != 80 && quality != 90)
        return;
    _quality = quality;
    if (KeyValueStore *store = KeyValueStore::shared())
        store->setValue(_qualityKey, quality);
    emit changed();
}

void ShowcaseUploadController::setSize(int size)
{
    // 12 becomes 8 and 1 becomes 2; the clamped value is the one stored.
    _size = std::clamp(size, 2, 8);
    if (KeyValueStore *store = KeyValueStore::shared())
        store->setValue(_sizeKey, _size);
    emit changed();
}

void ShowcaseUploadController::remove(int index)
{
    if (index < 0 || index >= _files.size())
        return;
    _files.removeAt(index);
    emit changed();
}

bool ShowcaseUploadController::upload()
{
    // The items are gathered first and handed over after the loop, so one path that is no file
    // stops the whole upload, also when earlier files were fine.
    QList<UploadItemPtr> items;
    for (const QString &path : _files) {
        const QFileInfo info(path);
        if (!info.isFile())
            return false;
        auto item = std::make_shared<UploadItem>();
        item->type = _kind;
        item->target = _target;
        // Without a slash `lastIndexOf` gives -1, so `mid(0)` keeps the whole path as the name.
        item->name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        item->file = path;
        item->fileSize = info.size();
        item->quality = _quality;
        // The dialog counts in millions: a size of 5 is sent as 5,000,000.
        item->size = qint64(_size) * 1'000'000;
        item->status = UploadStatus::wait;
        items << item;
    }
    if (items.isEmpty())
        return false;
    if (comboUploadHandOver())
        comboUploadHandOver()(items);
    else if (UploadController *queue = UploadController::find())
        queue->addList(items);
    emit handedOver();
    return true;
}

} // namespace vantrel
